# A seeded random session of yarledit's commands, run inside the editor in test mode.
# Set before sourcing: seed, calls, every (calls between checks), scratch (a folder for
# files), samples (the project's YSF samples, copied into the scratch folder and loaded
# first; every path a call names lies in the scratch folder); optional: commands (the
# command set, below), numbers (the number pool), extremes (0 leaves out the extreme
# calls, below).
# Prints "CALL n: words" before each call, "CLEAN n" at the end; a fault of the model
# check or of the save-and-reload comparison prints "FAULT ..." and exits with 3.

expr {srand($seed)}

# Each entry: a command and its operation numbers. Left out on purpose: what ends or
# replaces the process or runs programs (__quit, __file 20, execfg, execbg, execvp, fork,
# sleep) and the server hooks. A new graph (__file 10) is of the configured domain only:
# loading files of that domain into another drops the arcs of types it lacks, level arcs
# too, so a reload differs. Deleting a
# node or an arc by id (__edit 12 and 11) leaves what hung below registered on purpose:
# once one has run, the checks take nodes without a parent as tops of their own.
if {![info exists commands]} {
    set commands {
        __select {0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20}
        __move {0 1 2 3 4 5}
        __scale {0 1 2 3 4 5 6}
        __node {0 1 2 6 7 8 9 99 100}
        __edit {0 1 2 3 4 5 6 7 8 9 10 11 12 13 97 98 99}
        __file {0 1 2 3 4 6 7 10 11 12}
        __filter {0 1 2 3 4 5 6 7 8 9 10 11 12 13}
        __statistics {0 1 2 3}
        __operation {0 1 2 3 4 5 6 7 8 9 10 11 12 13 14}
        __view {0 1 2}
        __yarlparam {0 1 2 3 4 5 6 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 48}
        __window {0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 20 23 24 25 26}
        __editor {0}
        __cursor {0}
        __info {0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26}
        __special {0}
        __event {drag_select drag_adjust press_select press_adjust release_select release_adjust expose xscroll yscroll}
        unlink {0}
    }
}
# Numbers from the extremes every reader of a number must take: past int, 2^32 + k (which
# wraps onto the small numbers that name ids and types), twenty digits, signs and blanks.
proc extremeNumbers {} {
    list 2147483648 -2147483649 4294967297 4294967300 4294967302 -4294967295 \
        99999999999999999999 -99999999999999999999 +7 " 7" "7 " "" "\t12" 007x -0
}
if {![info exists numbers]} {
    set numbers {0 1 2 3 5 10 100 -1 -100 65535 2147483647 -2147483648 4294967296 1e300}
    lappend numbers {*}[extremeNumbers]
}
set typeNames {Unknown Subsystem cFile Function Variable Macro Collapse calls references level
    composite contain call includes uses any anything Nope}
set odd [list "" "{" "\}" "\[" "\]" "\$x" "a b" "\\" "\"" ";" "*" "^a.*\[" "Root" "Clip Board" \
    [string repeat x 3000] "\u00e9\u4e2d"]
# Names that a saved file cannot hold as they stand: both quotes, '!', a final backslash.
lappend odd "a\"b'c" "a!b" "p!q\"r's\\"
# Names and values longer than any buffer a reader once had, and attribute names that a
# scan for a contributor's index takes.
lappend odd [string repeat y 600] [string repeat z 5000] C1x C01 C-1 C+3
set paths [list $scratch/a.ysf $scratch/b.view $scratch/sub/c $scratch "" $scratch/a.ysf \
    $scratch/structured.ysf $scratch/payroll.ysf $scratch/ids.ysf]
set ::ids {{} {} {}}
set ::added 0

proc pick {list} {
    lindex $list [expr {int(rand() * [llength $list])}]
}

proc refreshIds {} {
    set ::ids [yarltest ids]
}

proc liveId {} {
    set kind [pick {0 0 1 2}]
    set list [lindex $::ids $kind]
    if {[llength $list] == 0} { return 0 }
    pick $list
}

proc word {} {
    switch [expr {int(rand() * 6)}] {
        0 - 1 { return [liveId] }
        2 { return [pick $::numbers] }
        3 { return [pick $::typeNames] }
        4 { return [pick $::odd] }
        5 { return [pick $::paths] }
    }
}

# Saves the database, starts a new graph of the same domain, loads the database back and
# saves it again: both files must hold the same lines, and the model must be sound. Arcs
# of a node are written in an order of their ends' addresses, so lines are compared as
# sorted lists.
proc saveAndReload {n} {
    set before [savedModel $n]
    set db [__info 61 DBDIR]/ysf
    set domain [__info 61 YARLDOMAIN]
    set first $::scratch/round1.ysf
    file delete -force $db $first
    catch {__file 3}
    if {![file exists $db]} { return }
    file copy -force $db $first
    catch {__file 10 $domain}
    catch {__file 4}
    check "reload at $n"
    compareModel $n $before
    file delete -force $db
    catch {__file 3}
    set a [read [set f [open $first]]]; close $f
    set b ""
    if {[file exists $db]} { set b [read [set f [open $db]]]; close $f }
    set la [lsort [shape [split $a \n]]]
    set lb [lsort [shape [split $b \n]]]
    if {$la ne $lb} {
        for {set i 0} {[lindex $la $i] eq [lindex $lb $i]} {incr i} {}
        if {[info exists ::env(YARL_SESSION_KEEP)]} {
            file copy -force $first $::env(YARL_SESSION_KEEP)/saved.ysf
            file copy -force $db $::env(YARL_SESSION_KEEP)/reloaded.ysf
        }
        puts "FAULT at $n: the graph saved after a reload differs at line [expr {$i + 1}]:\
            {[lindex $la $i]} became {[lindex $lb $i]}"
        exit 3
    }
}

# What a save and reload must keep: with compare "lines" every line; with "shape" the
# nodes with their ids and names and the arcs with their ids and ends; with "faithful"
# (the default) every line but for what the file format itself loses: arcs of a type
# without a name ("a!type-%d") and their attributes, node attributes the domain does not
# declare, names the reader splits or cuts (with '!' or '"', or longer than its token
# buffers) and values it cuts. Node tokens are compared by id; names are compared apart.
if {![info exists compare]} { set compare faithful }
proc nodeAttributes {} {
    set names {type}
    set path [__info 61 YARLINIT]/[__info 61 YARLDOMAIN]/Yarlattr
    if {[catch {open $path} f]} { return $names }
    set words {}
    foreach line [split [read $f] \n] {
        if {[string match #* [string trimleft $line]]} continue
        lappend words {*}$line
    }
    close $f
    for {set i 0} {$i < [llength $words]} {incr i} {
        if {[lindex $words $i] eq "attr"} {
            if {[lindex $words $i+1] ne "Arc"} { lappend names [lindex $words $i+2] }
            incr i 2
        } else {
            lappend names [lindex $words $i]
        }
    }
    return $names
}
proc unquote {token} {
    if {[string index $token 0] eq "\"" && [string index $token end] eq "\""} {
        return [string range $token 1 end-1]
    }
    return $token
}
# A node token "id!name": the id, with the name kept apart when it reads back whole.
proc nodeId {token} {
    set token [unquote $token]
    if {![regexp {^(-?[0-9]+)!(.*)$} $token -> id name]} { return $token }
    if {[string first ! $name] < 0 && [string first \" $name] < 0} {
        lappend ::names "N\t$id\t$name"
    }
    return $id
}
proc shape {lines} {
    if {$::compare eq "lines"} { return $lines }
    set kept {}
    if {$::compare eq "shape"} {
        foreach line $lines {
            set words [split $line \t]
            if {[string match a!* $line] && [string is integer -strict [lindex [split [lindex $words 1] !] 1]]} {
                lappend kept $line
            } elseif {[string match n!type\t* $line]} {
                lappend kept [lindex $words 1]
            }
        }
        return $kept
    }
    set declared [nodeAttributes]
    set nameless {}
    foreach line $lines {
        if {[regexp {^a!type-[0-9]+\t[^!\t]*!([0-9]+)\t} $line -> arc]} { lappend nameless $arc }
        if {[regexp {^a!([^\t]*)\t[^!\t]*!([0-9]+)\t} $line -> type arc] && $type ni [freshTypes 24 22]} {
            lappend nameless $arc
        }
    }
    set ::names {}
    foreach line $lines {
        if {$line eq ""} continue
        lassign [split $line \t] relation source destination
        if {[string match a!type-* $relation]} continue
        if {[unknownTyped $relation $source $destination]} continue
        if {[string match n!* $relation]} {
            if {[string range $relation 2 end] ni $declared} continue
            set value [unquote $destination]
            if {[string first \" $value] >= 0} { set value <cut> }
            lappend kept "$relation\t[nodeId $source]\t$value"
        } elseif {[string first ! $source] >= 0} {
            lassign [split $source !] from arc
            if {$arc in $nameless} continue
            lappend kept "$relation\t$from!$arc\t[nodeId $destination]"
        } else {
            if {$source in $nameless} continue
            set value [unquote $destination]
            if {[string first \" $value] >= 0} { set value <cut> }
            lappend kept "$relation\t$source\t$value"
        }
    }
    return [concat $kept [lsort -unique $::names]]
}

# Saves the view, closes every window but the base window, reads the view back and saves
# it again: the reading must bring no view number into range and post nothing of type
# counts or corruption, and the
# scales, origins, window geometry and node positions must read back unchanged (node lines
# come in an order of addresses, so the lines are compared sorted). A window whose views
# lag its roots (a cut erased some, or nodes came after it was filled) reads back filled,
# and is compared window by window after that rebuild (viewRebuiltRoundTrip).
proc rangeLines {path} {
    set f [open $path]; set text [read $f]; close $f
    set kept {}
    foreach line [split $text \n] {
        if {[regexp {^(XS=.*|   -?[0-9]+ -?[0-9]+|-?[0-9]+    -?[0-9]+ -?[0-9]+ 0 .*)$} $line]} {
            lappend kept $line
        }
    }
    lsort $kept
}
proc viewRoundTrip {n} {
    set first $::scratch/round1.view
    set second $::scratch/round2.view
    file delete -force $first $second
    catch {__view 0 $first}
    if {![file exists $first]} { return }
    set model [yarltest model]
    catch {__file 0}
    set ::ycl::posted {}
    set ::readingView 1
    catch {__view 1 $first}
    set ::readingView 0
    set posted [ycl_test_posted]
    set ::ycl::posted {}
    # Windows made while reading alert when the configured geometry is out of range; what
    # the file held of window geometry is compared below.
    foreach bad {"View numbers out of range" "Inconsistent number" "Corrupt view file" "View contains"} {
        if {[string first $bad $posted] >= 0} {
            puts "FAULT at $n: the view saved reads back with: $posted"
            exit 3
        }
    }
    catch {__view 0 $second}
    if {[rangeLines $first] ne [rangeLines $second]} {
        viewRebuiltRoundTrip $n $first $second $model
    }
}

# The window blocks of a view file, in order: each its head (kind, depth, type counts and
# roots), its scales, origin, geometry and offsets, and its node lines sorted.
proc viewBlocks {path} {
    set f [open $path]; set text [read $f]; close $f
    set text [string range $text 0 [string first END_YARLWINDOWS $text]-1]
    set blocks {}
    foreach chunk [lrange [split [string map [list YARLWINDOW \x01] $text] \x01] 1 end] {
        set lines [split $chunk \n]
        set head [lrange $lines 0 1]
        set geometry {}
        set nodes {}
        foreach line $lines {
            if {[regexp {^(XS=.*|   -?[0-9]+ -?[0-9]+)$} $line]} { lappend geometry $line }
            if {[regexp {^-?[0-9]+    -?[0-9]+ -?[0-9]+ 0 } $line]} { lappend nodes $line }
        }
        # What the fill starts from: kind, depth, roots, and a GENERAL block's arc types
        # and show-all flag.
        lassign [lindex $lines 0] kind depth
        set fill [list $kind $depth [lrange [lindex $lines 1] 1 end] {*}[lrange $lines 2 4]]
        lappend blocks [list $head $geometry [lsort $nodes] $fill]
    }
    return $blocks
}

# The nodes that the fill of a window the view reader makes could show, from the arcs of
# the model: an overview the level tree below its smallest root; a projection the nodes
# that a level path from a root reaches within the depth and that are leaves or at the
# depth; a GENERAL window, along its out types forwards and its in types backwards, the
# nodes within the depth that show all, the depth itself or (without a depth) the end of
# the followed arcs picks. Any path counts, so what the fill's walk order leaves out is
# still taken as shown: a view of a node outside this set cannot come back, since a
# rebuild of the window (which the reader's making of it is) does not reach it.
proc fillShows {fill model} {
    lassign $fill kind depth roots inBits outBits showAll
    set level [__yarlparam 18 45]
    set number {}
    for {set t 0} {$t < [__yarlparam 18 24]} {incr t} {
        dict set number [__yarlparam 18 22 $t] $t
        dict set number #$t $t
    }
    set forward {}
    set backward {}
    foreach line $model {
        if {[lindex $line 0] ne "A"} continue
        lassign $line - - type from to
        if {![dict exists $number $type]} continue
        set t [dict get $number $type]
        if {$kind == 3} {
            if {[string index $outBits $t] eq "1"} { dict lappend forward $from $to }
            if {[string index $inBits $t] eq "1"} { dict lappend backward $to $from }
        } elseif {$t == $level} {
            dict lappend forward $from $to
        }
    }
    switch $kind {
        0 { return [pathShows $forward [lindex [lsort -integer $roots] 0] -1 1 0] }
        2 { return [pathShows $forward $roots $depth 0 1] }
        3 {
            set shows [pathShows $forward $roots $depth $showAll \
                [expr {$depth == -1 && [string first 1 $outBits] >= 0}]]
            return [dict merge $shows [pathShows $backward $roots $depth $showAll \
                [expr {$depth == -1 && [string first 1 $inBits] >= 0}]]]
        }
    }
    return {}
}

# The nodes some path of the adjacency dict from a root reaches within the limit (-1: none)
# and that are shown there: all with showAll, those at the limit, and with endRule those
# without a further arc. Layers of exactly k steps, until the limit or until a layer
# repeats one before it (then the layer at the limit is that of its place in the period).
proc pathShows {adjacency roots limit showAll endRule} {
    set shown {}
    if {$limit < 0} {
        foreach node [dict keys [reachedFrom $roots $adjacency]] {
            if {$showAll || ($endRule && ![dict exists $adjacency $node])} { dict set shown $node 1 }
        }
        return $shown
    }
    set layer [lsort -unique $roots]
    set seen {}
    set layers {}
    for {set k 0} {$k <= $limit} {incr k} {
        if {[dict exists $seen $layer]} {
            set j [dict get $seen $layer]
            set layer [lindex $layers [expr {$j + ($limit - $j) % ($k - $j)}]]
            foreach node $layer { dict set shown $node 1 }
            break
        }
        dict set seen $layer $k
        lappend layers $layer
        set next {}
        foreach node $layer {
            if {$showAll || $k == $limit || ($endRule && ![dict exists $adjacency $node])} { dict set shown $node 1 }
            if {[dict exists $adjacency $node]} { lappend next {*}[dict get $adjacency $node] }
        }
        set layer [lsort -unique $next]
        if {![llength $layer]} break
    }
    return $shown
}

# A window that a cut emptied of views, wholly or in part, reads back filled from its roots,
# as the reader builds every window: the views the file holds come back as saved, and the
# others are the fill's. Such a window is compared after that rebuild: a second round trip
# from it must give every line back. A view the file holds of a node that the fill can no
# longer show (a cut or a parent's deletion left it out of reach, or a level arc made it a
# parent, without a rebuild of its window; fillShows) has no view to come back to; anything
# else that differs is a fault.
proc viewRebuiltRoundTrip {n first second model} {
    set before [viewBlocks $first]
    set after [viewBlocks $second]
    set fault ""
    if {[llength $before] != [llength $after]} {
        set fault "[llength $before] windows became [llength $after]"
    }
    set block 0
    foreach a $before b $after {
        if {$fault ne ""} break
        lassign $a headA geometryA nodesA fill
        lassign $b headB geometryB nodesB
        if {$headA ne $headB} { set fault "window {$headA} became {$headB}"; break }
        if {$geometryA ne $geometryB} { set fault "{$geometryA} became {$geometryB} in {$headA}"; break }
        # The base window's block is read into the base window as it stands; every other
        # window is made anew and filled from its roots.
        set shows {}
        if {[incr block] > 1} {
            set shows [fillShows $fill $model]
            # The reader's fill is within what the model lets it show, or fillShows is
            # wrong and could take a lost view for one the fill cannot show.
            foreach line $nodesB {
                if {![dict exists $shows [lindex $line 0]]} {
                    set fault "{$line} read back, which no fill of {$headA} shows"
                    break
                }
            }
        }
        foreach line $nodesA {
            if {$fault ne ""} break
            if {$line ni $nodesB} {
                set id [lindex $line 0]
                set now [lsearch -inline $nodesB "$id *"]
                if {$now eq "" && $block > 1 && ![dict exists $shows $id]} {
                    incr ::unshownViews
                    continue
                }
                set fault "{$line} became {$now} in {$headA}"
            }
        }
    }
    if {$fault eq ""} {
        set third $::scratch/round3.view
        file delete -force $third
        catch {__file 0}
        catch {__view 1 $second}
        catch {__view 0 $third}
        if {[rangeLines $second] ne [rangeLines $third]} {
            foreach a [rangeLines $second] b [rangeLines $third] {
                if {$a ne $b} { set fault "after a rebuild {$a} became {$b}"; break }
            }
        }
    }
    if {$fault ne ""} {
        if {[info exists ::env(YARL_SESSION_KEEP)]} {
            file copy -force $first $::env(YARL_SESSION_KEEP)/saved.view
            file copy -force $second $::env(YARL_SESSION_KEEP)/read.view
            if {[info exists third] && [file exists $third]} { file copy -force $third $::env(YARL_SESSION_KEEP)/reread.view }
        }
        puts "FAULT at $n: the view saved reads back changed: $fault"
        exit 3
    }
}

set detached {}
proc check {where} {
    set fault [yarltest check {*}$::detached]
    if {$fault ne ""} {
        puts "FAULT at $where: $fault"
        exit 3
    }
}

# Generators of their own for the calls made every 50 calls, so that the single calls
# keep their stream: each picks from a list with a state of its own.
proc streamPick {stream list} {
    set ::streams($stream) [expr {($::streams($stream) * 1103515245 + 12345) % 2147483648}]
    lindex $list [expr {($::streams($stream) >> 8) % [llength $list]}]
}

# Short sequences every 50 calls, chosen by a generator of their own so the single calls
# keep their stream: a level arc into Root or the clipboard node, then a cut and a clear
# of its source; or an ordinary arc a list names deleted by id, then what reads the lists
# (a collapse, a paste, the exact interface, the contributors, the graph quality).
set ::streams(sequence) [expr {$seed * 7919 + 1}]
interp alias {} sequencePick {} streamPick sequence
proc sequence {} {
    set node [sequencePick [concat [lindex $::ids 0] 0]]
    set arc [sequencePick [concat [lindex $::ids 1] 0]]
    if {[sequencePick {0 1}] == 0} {
        set top [sequencePick [list 1 [__info 5 0 {Clip Board}]]]
        return "__edit 10 $node $top level; __select 18 1 $node; __edit 0; __edit 7"
    }
    if {[catch {__operation 14 $arc} named]} { set named $arc }
    set victim [sequencePick [concat [lsearch -all -inline -regexp $named {^[0-9]+$}] 0]]
    if {[catch {__info 23 $victim} type] || $type eq [__yarlparam 18 45]} { set victim 0 }
    set reader [sequencePick [list "__select 0 1; __edit 4 {} seq" "__edit 2" \
        "__select 18 1 $node; __statistics 0" "__operation 14 $arc" \
        "__select 0 1; __statistics 2"]]
    return "__info 23 $victim; __edit 11 0 $victim; $reader"
}

# Type names and hierarchy edits of their own, every 50 calls at 10 and 35, from the
# sequences' generator: new and renamed types (names with blanks, digits first, "any"
# prefixes, names in use, and sound ones, which the level, composite and Collapse types
# are spared), a level arc cut in the overview or a parent deleted raw, an expand under
# a level cycle, an arc deletion followed by the reads of a composite arc's attributes.
set ::typeCalls 0
set ::streams(hierarchy) [expr {$seed * 104729 + 3}]
interp alias {} hierarchyPick {} streamPick hierarchy
proc typeName {} {
    set odd [list "is used by" 9refs 3vars anyuse anything "a b" "" "#x" "q\"t" \
        calls Function level "Mod\\" "Var\\"]
    if {[hierarchyPick {0 1}]} { return [hierarchyPick $odd] }
    return fresh[incr ::typeCalls]
}
proc ordinaryType {arc} {
    set names {}
    set count [__yarlparam 18 [expr {$arc ? 24 : 23}]]
    set spared [list [__yarlparam 18 45] [__yarlparam 18 46]]
    for {set t 0} {$t < $count} {incr t} {
        if {$arc && $t in $spared} continue
        if {!$arc && $t == [__yarlparam 18 47]} continue
        lappend names [__yarlparam 18 [expr {$arc ? 22 : 20}] $t]
    }
    hierarchyPick [concat $names [list nope]]
}
proc hierarchyCall {} {
    set node [hierarchyPick [concat [lindex $::ids 0] 0]]
    set other [hierarchyPick [concat [lindex $::ids 0] 0]]
    set arc [hierarchyPick [concat [lindex $::ids 1] 0]]
    switch [hierarchyPick {0 1 2 3 4 5 6 7}] {
        0 { return [list __yarlparam 18 [hierarchyPick {25 26}] [typeName]] }
        1 { return [list __yarlparam 18 36 [ordinaryType 1] [typeName]] }
        2 { return [list __yarlparam 18 35 [ordinaryType 0] [typeName]] }
        3 {
            set level [catch {__info 23 $arc} type]
            if {$level || $type ne [__yarlparam 18 45]} { set arc 0 }
            # The overview the cut was made in is closed again (the newest window), and
            # the base window rebuilt: a window a cut emptied of views is the view
            # check's own case.
            return "__select 18 0 1; __node 2; __select 18 0 $arc; __edit 0;\
                __window 3 \[lindex \[lindex \[yarltest ids\] 2\] end\]; __window 0 0; __file 6"
        }
        4 { return "__edit 12 1 $node; __file 6" }
        5 {
            return "__edit 10 $node $other level; __edit 10 $other $node level;\
                __select 18 1 $node; __edit 3; __select 18 1 $other; __edit 3"
        }
        6 {
            if {[catch {__operation 14 $arc} named]} { set named {} }
            set victim [hierarchyPick [concat [lsearch -all -inline -regexp $named {^[0-9]+$}] 0]]
            return "__edit 11 0 $victim; __info 24 $arc NumContribs; __info 24 $arc C0;\
                __info 24 $arc C1; __operation 14 $arc"
        }
        7 {
            # A renamed type saved, then the domain read again from its files.
            set rename [list __yarlparam 18 [hierarchyPick {35 36}]]
            lappend rename [ordinaryType [expr {[lindex $rename 2] == 36}]] [typeName]
            return "$rename ; __file 3; __file 10 [list [__info 61 YARLDOMAIN]]; __file 4"
        }
    }
}

# Arc and node type names of the domain that a reload reads into: a type the session
# added or renamed is not among them, and what the file gives of it reads back otherwise.
proc freshTypes {count name} {
    if {[info exists ::fresh($count)]} { return $::fresh($count) }
    set names {}
    for {set t 0} {$t < [__yarlparam 18 $count]} {incr t} { lappend names [__yarlparam 18 $name $t] }
    set ::fresh($count) $names
}
# A node whose saved type the fresh domain lacks takes another on reading: its type tuples
# are compared in neither file.
proc unknownTyped {relation source destination} {
    if {$relation ne "n!type"} { return 0 }
    set id [lindex [split [unquote $source] !] 0]
    if {[info exists ::untyped($id)]} { return 1 }
    if {[unquote $destination] in [freshTypes 23 20]} { return 0 }
    set ::untyped($id) 1
    return 1
}

# The nodes reached from a list of nodes along the arcs of a dict from each node to its
# arcs' ends.
proc reachedFrom {starts out} {
    set reached {}
    foreach start $starts { dict set reached $start 1 }
    set queue $starts
    while {[llength $queue]} {
        set queue [lassign $queue node]
        if {![dict exists $out $node]} continue
        foreach next [dict get $out $node] {
            if {![dict exists $reached $next]} { dict set reached $next 1; lappend queue $next }
        }
    }
    return $reached
}

# What a save writes of the model, computed here on the session's own: every node and
# arc of "yarltest model all" but for what the clipboard alone holds (the clip node and
# what hangs below it along level arcs, unless a level arc from a node outside its tree
# reaches it, directly or through the tree) and the arcs that join such a node. The
# editor's own dump must agree.
proc savedModel {n} {
    set all [yarltest model all]
    set clip [lindex $all 0 1]
    set level [__yarlparam 18 22 [__yarlparam 18 45]]
    set children {}
    set parents {}
    foreach line $all {
        if {[lindex $line 0] eq "A" && [lindex $line 2] eq $level} {
            dict lappend children [lindex $line 3] [lindex $line 4]
            dict lappend parents [lindex $line 4] [lindex $line 3]
        }
    }
    set tree [reachedFrom [list $clip] $children]
    set held {}
    dict for {node -} $tree {
        if {![dict exists $parents $node]} continue
        foreach parent [dict get $parents $node] {
            if {![dict exists $tree $parent]} { lappend held $node; break }
        }
    }
    set kept [reachedFrom $held $children]
    set only {}
    dict for {node -} $tree { if {![dict exists $kept $node]} { dict set only $node 1 } }
    set saved {}
    foreach line $all {
        if {[lindex $line 0] eq "N"} {
            if {[dict exists $only [lindex $line 1]]} continue
        } elseif {[dict exists $only [lindex $line 3]] || [dict exists $only [lindex $line 4]]} continue
        lappend saved $line
    }
    if {[lsort $saved] ne [lsort [yarltest model]]} {
        puts "FAULT at $n: the editor's dump and the session disagree on what the clipboard alone holds"
        exit 3
    }
    return $saved
}

# The model before a save and after its reload, compared whole: every node with its id,
# type, name and attributes, every arc with its id, type, ends, attributes, strength and
# contributors. Left out of the comparison is what the file format or the fresh domain
# cannot carry, each of which the save or the load reports: names the save writes in
# their nearest form (compared in that form), names and values longer than the readers'
# buffers, attributes the domain does not declare or that would not read back, values
# holding both quotes or ending in a backslash, types the fresh domain lacks (arcs of
# such types go, with the lists that named them). The load adds no arc.
proc declaredAttributes {first next} {
    set names {}
    for {set a [__yarlparam 18 $first]} {$a ne ""} {set a [__yarlparam 18 $next]} { lappend names $a }
    return $names
}
proc writtenLabel {label} {
    set label [string map {! |} $label]
    if {[string first \" $label] >= 0 && [string first ' $label] >= 0} { set label [string map {\" '} $label] }
    if {[string index $label end] eq "\\"} { set label [string range $label 0 end-1]/ }
    return $label
}
proc keptAttributes {attrs declared arc} {
    set kept {}
    foreach {name value} $attrs {
        if {$name ni $declared || $name in {type id name ""}} continue
        if {[regexp {[ \t\n\r\f\v]} $name]} continue
        if {$arc && [__yarlparam 18 21 $name] != -1} continue
        if {[string index $value end] eq "\\" || $value eq ""} continue
        if {[string first \" $value] >= 0 && [string first ' $value] >= 0} continue
        lappend kept $name $value
    }
    return $kept
}
proc comparable {lines} {
    set arcTypes [freshTypes 24 22]
    set nodeTypes [freshTypes 23 20]
    set nodeAttrs [declaredAttributes 27 28]
    set arcAttrs [declaredAttributes 30 31]
    set kept {}
    set gone 0
    foreach line $lines {
        if {[lindex $line 0] eq "N"} {
            lassign $line - id type label attrs
            if {$type ni $nodeTypes} { set type ? }
            set label [writtenLabel $label]
            lappend kept [list N $id $type $label [keptAttributes $attrs $nodeAttrs 0]]
        } else {
            lassign $line - id type from to attrs strength contribs
            if {$type ni $arcTypes} { incr gone; continue }
            lappend kept [list A $id $type $from $to [keptAttributes $attrs $arcAttrs 1] $strength [lsort $contribs]]
        }
    }
    # Lists are recomputed from what reads back: with arcs gone they are not compared.
    if {$gone} {
        set all $kept
        set kept {}
        foreach line $all { lappend kept [lrange $line 0 5] }
    }
    list $gone $kept
}
set ::unshownViews 0
proc compareModel {n before} {
    array unset ::fresh
    array unset ::untyped
    set after [savedModel $n]
    lassign [comparable $before] gone a
    lassign [comparable $after] - b
    if {$gone} {
        set all $b
        set b {}
        foreach line $all { lappend b [expr {[lindex $line 0] eq "A" ? [lrange $line 0 5] : $line}] }
    }
    # A node whose type the fresh domain lacks may read back with any type.
    set untypedNodes {}
    foreach line $a {
        if {[lindex $line 0] eq "N" && [lindex $line 2] eq "?"} { dict set untypedNodes [lindex $line 1] 1 }
    }
    set kept {}
    foreach line $b {
        if {[lindex $line 0] eq "N" && [dict exists $untypedNodes [lindex $line 1]]} { lset line 2 ? }
        lappend kept $line
    }
    # Contributor lists are compared whole: every list is what a load computes.
    set la [lsort $a]
    set lb [lsort $kept]
    if {$la ne $lb} {
        foreach x $la {
            if {$x ni $lb} {
                set now [lsearch -inline -index 1 $lb [lindex $x 1]]
                puts "FAULT at $n: the model after a save and reload changed {$x} into {$now}"
                exit 3
            }
        }
        foreach x $lb { if {$x ni $la} { puts "FAULT at $n: the model after a save and reload gained {$x}"; exit 3 } }
        puts "FAULT at $n: the model after a save and reload differs"
        exit 3
    }
}

# Every 50 calls (at 40) a posting with the script library's real dialog, or a gesture on
# a real canvas, from a generator of their own. While the dialog is up, from within its own
# event loop, the session closes a window the way the window manager does, destroys one or
# its canvas, or releases a button, then answers the dialog. Gestures are refused ones (the
# level arc type current) and ones whose button is released outside the canvas.
set ::streams(posting) [expr {$seed * 104729 + 7}]
interp alias {} postingPick {} streamPick posting
set ::realDialog 0
rename w_yarlerr session_yarlerr
proc w_yarlerr {path text kind} {
    if {!$::realDialog} { return [session_yarlerr $path $text $kind] }
    set ::realDialog 0
    set ::ycl::testMode 0
    after 0 duringPosting
    set answer [session_yarlerr $path $text $kind]
    set ::ycl::testMode 1
    return $answer
}
# At every posting, while it waits for its answer, a command drawn from the whole pool
# runs once from w_yarlerr itself and once from a timer of an event loop run meanwhile, from
# a generator of its own: deleting, cutting, clearing, a new graph, loading and new windows
# must be refused; closes and quits wait for the command that posted (the quit's question
# is then answered no); what only reads runs. The model is checked after each call that
# posted.
set ::streams(wait) [expr {$seed * 104729 + 13}]
interp alias {} waitPick {} streamPick wait
set ::waitPosted 0
proc waitEntry {} {
    set node [waitPick [concat [lindex $::ids 0] 0]]
    set arc [waitPick [concat [lindex $::ids 1] 0]]
    set w [waitPick [concat [lindex $::ids 2] 0]]
    waitPick [list \
        [list change "__edit 12 $w $node"] [list change "__edit 12 0 $node"] [list change "__edit 11 $w $arc"] \
        [list change "__select 18 0 $node; __edit 0"] [list change "__edit 7"] [list change "__file 10"] \
        [list change "__operation 9 $::scratch/structured.ysf"] [list change "__operation 7 $::scratch/payroll.ysf"] \
        [list change "__file 4"] [list change "__view 1 $::scratch/wait.view"] [list change "__node 2"] \
        [list change "__operation 0"] [list change "__operation 12"] [list change "__file 7"] \
        [list close "__file 0"] [list close "__file 2"] [list close "__window 3 $w"] [list close "__file 20"] \
        [list close "__quit"] [list read "__select 16"] [list read "__info 0 $node"] [list read "__window 11 $w"]]
}
set ::waitCalls(change) 0
set ::waitCalls(close) 0
set ::waitCalls(read) 0
# A close asked while the view round trip reads its file back waits for the read, whole,
# and would close the windows the read made: the round trip compares them, so it asks none.
set ::readingView 0
proc waitCall {how} {
    lassign [waitEntry] kind call
    if {$::readingView && $kind eq "close"} return
    incr ::waitCalls($kind)
    set failed [catch {uplevel #0 $call} message]
    set refused [expr {$failed && [string match "* refused: the editor is waiting for an answer" $message]}]
    if {$refused != ($kind eq "change")} {
        puts "FAULT at a posting, from $how: $call answered {$message}"
        exit 3
    }
}
rename w_yarlerr waitAnswered
proc w_yarlerr {path text kind} {
    if {$text eq "Really quit?"} { return 1 }
    set ::waitPosted 1
    waitCall w_yarlerr
    after 0 {waitCall timer}
    update
    return [waitAnswered $path $text $kind]
}
# The editor's windows but the main one, newest first.
proc otherWindows {} {
    set ws {}
    foreach w [lindex [yarltest ids] 2] {
        if {".window$w" ne $::ycl::main && [winfo exists .window$w]} { lappend ws $w }
    }
    return $ws
}
proc duringPosting {} {
    # Postings from within the dialog's loop answer from the test queue again.
    set ::ycl::testMode 1
    set w [postingPick [concat [otherWindows] 0]]
    if {$w != 0} {
        switch [postingPick {close close destroy canvas release}] {
            close { catch {uplevel #0 [wm protocol .window$w WM_DELETE_WINDOW]} }
            destroy { catch {destroy .window$w} }
            canvas { catch {destroy .window$w.frame.canvas} }
            release { catch {event generate .window$w.frame.canvas <ButtonRelease-3> -x -40 -y -40} }
        }
    }
    foreach b [postingPick {{yes ok} {no ok}}] {
        if {[winfo exists .__tk__messagebox.$b]} { .__tk__messagebox.$b invoke; return }
    }
}
proc postingCall {} {
    set w [postingPick [concat [otherWindows] [otherWindows] [lindex $::ids 2]]]
    set node [postingPick [concat [lindex $::ids 0] 0]]
    if {$w eq ""} { set w 0 }
    set c .window$w.frame.canvas
    set x [postingPick {5 40 120 300}]
    set y [postingPick {5 40 120 300}]
    set button [postingPick {1 3}]
    set mask [expr {$button == 1 ? 256 : 1024}]
    set gesture "event generate $c <ButtonPress-$button> -x $x -y $y;\
        event generate $c <Motion> -x [expr {$x + 30}] -y $y -state $mask;\
        event generate $c <Motion> -x [expr {$x + 60}] -y [expr {$y + 10}] -state $mask"
    set release "event generate $c <ButtonRelease-$button> -x [postingPick {-40 5000}] -y [postingPick {-40 5000}]"
    set real {set ::realDialog 1;}
    # Sizes and places out of range post too, but a toplevel the window manager keeps from
    # the size asked for leaves its scroll offsets apart from the view's (not mended yet).
    switch [postingPick {scale move refused outside}] {
        scale { return "$real __yarlparam 3 1000; __window 0 $w; __scale 0; __scale 0; set ::realDialog 0" }
        move { return "__window 0 $w; $real __info 8 $node {99999999 0} ; set ::realDialog 0" }
        refused { return "__yarlparam 13 [__yarlparam 18 21 level]; $real $gesture; $release; update; set ::realDialog 0" }
        outside { return "$gesture; update; $release; update; __event press_select $w 5 5; __event release_select $w 5 5" }
    }
}

# Unless extremes is 0: every 50 calls (at 15), a call that puts an extreme number where the
# editor reads a type, a position, an id or a contributor count, chosen by a generator of
# its own so the single calls keep their stream.
# Every 50 calls (at 30), from a generator of their own: a change of which type is the level
# or the composite type, with arcs of that type made or a composite arc's list read while
# it holds, undone in the same call (a reload reads the roles from the domain again); or a
# domain grown to more arc types than an arc can hold, and arcs named by numbers past that.
# Each call is also read as a list: a braced word is followed by a blank.
set ::streams(roles) [expr {$seed * 104729 + 23}]
interp alias {} rolesPick {} streamPick roles
proc rolesCall {} {
    set node [rolesPick [concat [lindex $::ids 0] 0]]
    set other [rolesPick [concat [lindex $::ids 0] 0]]
    set level [__yarlparam 18 22 [__yarlparam 18 45]]
    set composite [__yarlparam 18 22 [__yarlparam 18 46]]
    set names {}
    for {set t 0} {$t < [__yarlparam 18 24]} {incr t} { lappend names [__yarlparam 18 22 $t] }
    set type [rolesPick $names]
    set arc [rolesPick [concat [lindex $::ids 1] 0]]
    switch [rolesPick {0 1 2}] {
        0 {
            return "__yarlparam 18 40 $type; catch {__edit 10 $node 1 $type} ;\
                catch {__edit 10 $node $node $type} ; catch {__edit 10 $node $other $type} ;\
                __yarlparam 18 40 $level"
        }
        1 {
            return "__yarlparam 18 41 $type; catch {__info 24 $arc NumContribs} ;\
                catch {__operation 14 $arc} ; __yarlparam 18 41 $composite"
        }
        2 {
            set past [rolesPick {256 258 300 511 65538}]
            return "for {set i 0} {\$i < 300} {incr i} {__yarlparam 18 26 wide\[incr ::added\]} ;\
                __edit 10 $node $other $past; __edit 10 $node 1 $past; __edit 10 $node $node $past"
        }
    }
}

set ::streams(extreme) [expr {$seed * 104729 + 11}]
interp alias {} extremePick {} streamPick extreme
proc extremeCall {} {
    set node [extremePick [concat [lindex $::ids 0] 0]]
    set other [extremePick [concat [lindex $::ids 0] 0]]
    set arc [extremePick [concat [lindex $::ids 1] 0]]
    set number [extremePick [concat [extremeNumbers] 0 -1 2147483647 4294967296]]
    extremePick [list \
        "__info 9 $node {$number}" \
        "__info 8 $node {$number $number}" \
        "__info 28 {$number} call" \
        "__edit 10 $node $other {$number}" \
        "__yarlparam 18 19 {$number}" \
        "__yarlparam 13 {$number}" \
        "__info 29 $arc NumContribs {$number} ; __operation 14 $arc" \
        "__select 9 {$number}" \
        "__move {$number} {$number}"]
}

# Every 50 calls (at 30) a layout of the base window anchored within the layout's size of
# the world's edge, from a generator of its own: a node's view moved near a corner, the
# scale reset on it alone and the layout cursor put on it, then a grid of every view or a
# line of the views selected, of a spacing that the model keeps apart there or finer; then
# the window is rebuilt from the model. No two nodes the layout left on different points
# may share one after the rebuild (nodes the rebuild adds or drops aside).
set ::streams(edge) [expr {$seed * 104729 + 29}]
interp alias {} edgePick {} streamPick edge
proc edgeLayoutCall {} {
    set spacing [edgePick {100 37 2 1 -1 -100}]
    set size [expr {abs($spacing) * int(ceil(sqrt(max([__window 11 0 1], 1))))}]
    set edge [expr {1 << 24}]
    set corner {}
    foreach axis {x y} {
        set in [edgePick [list 0 1 7 [expr {$size / 2}] $size [expr {$size * 3}]]]
        lappend corner [expr {$spacing > 0 ? $edge - $in : $in - $edge}]
    }
    set nodes {}
    for {set n [__window 9 0 1]} {$n != 0} {set n [__window 10 0]} { lappend nodes $n }
    list edgeLayout [edgePick [concat $nodes 0]] $corner $spacing [edgePick {5 5 0 1 3}]
}
# The points the base window's views of the nodes stand on, as a dict.
proc basePoints {nodes} {
    set points {}
    foreach n $nodes {
        if {![catch {__info 1 $n} at]} { dict set points $n $at }
    }
    return $points
}
proc edgeLayout {node corner spacing op} {
    set spaced [__yarlparam 18 9]
    __window 0 0
    __select 13
    if {![catch {__info 8 $node $corner}]} { __select 18 1 $node }
    __scale 2
    __cursor 16 16
    __select 0
    # A grid lays out every view, a line the views selected.
    set nodes {}
    if {$op == 5} {
        for {set n [__window 9 0 1]} {$n != 0} {set n [__window 10 0]} { lappend nodes $n }
    } else {
        for {set n [__select 14]} {$n != 0} {set n [__select 15]} { lappend nodes $n }
    }
    __yarlparam 9 $spacing
    __move $op
    __yarlparam 9 $spaced
    set laid [basePoints $nodes]
    __file 6
    set rebuilt [basePoints $nodes]
    set pairs {}
    set after {}
    dict for {n at} $laid {
        if {![dict exists $rebuilt $n]} continue
        dict set pairs [list $at [dict get $rebuilt $n]] 1
        dict set after [dict get $rebuilt $n] 1
    }
    if {[dict size $pairs] != [dict size $after]} {
        puts "FAULT at edge layout: [dict size $pairs] points laid out from $corner with spacing\
            $spacing stand on [dict size $after] after a rebuild"
        exit 3
    }
}

# Every 50 calls (at 45), from a generator of its own: a change of a font the editor draws
# with (its own named font configured, or deleted and made again; Tk's default font at its
# own size), with or without a redraw of the active window at once; then what the windows
# show must be what a full redraw with the font set anew shows.
set ::streams(font) [expr {$seed * 104729 + 19}]
interp alias {} fontPick {} streamPick font
proc canvasShot {w} {
    set c .window$w.frame.canvas
    if {![winfo exists $c] || ![winfo viewable $c]} { return "" }
    set path $::scratch/shot.xwd
    if {[catch {exec xwd -silent -id [winfo id $c] -out $path}]} { return "" }
    set f [open $path rb]; set data [read $f]; close $f
    return $data
}
proc fontCheck {n} {
    set windows [lindex [yarltest ids] 2]
    if {"sessionFont" ni [font names]} { font create sessionFont -size 9 }
    foreach w $windows { catch {__window 26 $w 0 0 sessionFont} }
    update
    set size [fontPick {6 9 12 17}]
    set change [fontPick {configure recreate default}]
    switch $change {
        configure { font configure sessionFont -size $size }
        recreate { font delete sessionFont; font create sessionFont -size $size }
        default { font configure TkDefaultFont -size [font configure TkDefaultFont -size] }
    }
    if {[fontPick {0 1}]} { catch {__file 1} }
    # A few windows are compared: a shot of a large canvas is megabytes.
    set shown [lrange [lsort -unique [list [lindex $windows 0] [fontPick $windows] [fontPick $windows]]] 0 2]
    update
    set after {}
    foreach w $shown { lappend after [canvasShot $w] }
    foreach w $windows { catch {__window 26 $w 0 0 sessionFont} }
    update
    foreach w $shown shot $after {
        set full [canvasShot $w]
        if {$shot ne $full} {
            if {[info exists ::env(YARL_SESSION_KEEP)]} {
                foreach name {after full} data [list $shot $full] {
                    set f [open $::env(YARL_SESSION_KEEP)/$name.xwd wb]; puts -nonewline $f $data; close $f
                }
            }
            puts "FAULT at $n: after the font change ($change $size) window $w shows other pixels than a full redraw"
            exit 3
        }
    }
}

# Every 50 calls (at 5), from a generator of its own: a window on Root with the scroll region
# of a size the configuration allows, from 10^6 to 2^30 pixels a side, scrolled with its
# bars' arrows and pages from a place well inside the region; the offset the view file
# saves must have moved by exactly the steps. The configured size is put back after and
# the window closed: a view file read under another size cuts the offsets it holds.
set ::streams(scroll) [expr {$seed * 104729 + 17}]
interp alias {} scrollPick {} streamPick scroll
# The scroll offsets of every window, from a view file, one "x y" each.
proc savedOffsets {} {
    set path $::scratch/offsets.view
    file delete -force $path
    if {[catch {__view 0 $path}] || ![file exists $path]} { return "" }
    set f [open $path]; set text [read $f]; close $f
    regexp -all -inline -line {^   -?[0-9]+ -?[0-9]+$} $text
}
# The one offset of the new list that the old list lacks, and the one old it replaced.
proc movedOffset {before after} {
    foreach line $after {
        set at [lsearch -exact $before $line]
        if {$at >= 0} { set before [lreplace $before $at $at] } else { lappend new $line }
    }
    if {![info exists new]} { return [list $before $before] }
    list $before $new
}
proc scrollCheck {n} {
    set kept [__info 61 MAXCANVASDIM]
    set size [scrollPick {1000000 3000000 30000000 1073741824}]
    __window 0 0
    set node [__window 9 0]
    if {![string is integer -strict $node] || $node == 0} return
    __select 18 0 $node
    set windows [lindex [yarltest ids] 2]
    __info 62 MAXCANVASDIM "$size $size"
    catch {__node 2}
    __info 62 MAXCANVASDIM $kept
    foreach w [lindex [yarltest ids] 2] {
        if {$w ni $windows} {
            scrollSteps $n $w $size
            catch {__window 3 $w}
        }
    }
}
proc scrollSteps {n w size} {
    set c .window$w.frame.canvas
    if {![winfo exists $c]} return
    update
    set axis [scrollPick {x y}]
    set page [winfo [expr {$axis eq "x" ? "width" : "height"}] $c]
    set what [scrollPick {units pages}]
    set count [scrollPick {1 3 4 -1 -2}]
    if {$page <= 1 && $what eq "pages"} return
    set start [expr {$size / 2 + [scrollPick {0 3 7 1001}]}]
    __event ${axis}scroll $w $start
    set before [savedOffsets]
    if {$before eq ""} return
    for {set i 0} {$i < abs($count)} {incr i} {
        {*}[.window$w.frame.${axis}scroll cget -command] scroll [expr {$count < 0 ? -1 : 1}] $what
    }
    lassign [movedOffset $before [savedOffsets]] old new
    set index [expr {$axis eq "x" ? 0 : 1}]
    set moved [expr {[llength $new] == 1 && [llength $old] == 1 ?
        [lindex $new 0 $index] - [lindex $old 0 $index] : "none"}]
    set wanted [expr {$count * ($what eq "units" ? 10 : $page)}]
    if {$moved ne $wanted} {
        puts "FAULT at $n: $count $what on $axis of a window $size pixels a side moved $moved, not $wanted"
        exit 3
    }
}

file mkdir $scratch
file copy -force $samples/structured.ysf $samples/payroll.ysf $scratch
# Ids that files give: the session's own copy of the domain declares the node attribute
# "id", and a file of the pool gives ids at the edges of the range and beyond it.
set f [open [__info 61 YARLINIT]/[__info 61 YARLDOMAIN]/Yarlattr a]
puts $f "attr Node id"
close $f
catch {__file 10 [__info 61 YARLDOMAIN]}
set f [open $scratch/ids.ysf w]
puts $f "n!type\t\"1!Root\"\t\"Unknown\"
a!level\t1!3000001\t\"2147483646!top\"
a!level\t1!3000002\t\"3000010!p\"
a!level\t1!3000003\t\"3000011!q\"
a!calls\t3000010!3000004\t\"3000011!q\"
a!level\t3000010!2147483647\t\"-5!r\"
a!level\t3000011!0\t\"4294967296!s\"
n!id\t\"3000010!p\"\t\"-4294967295\"
n!id\t\"3000011!q\"\t\"0\"
n!id\t\"2147483646!top\"\t\"2147483647\"
n!id\t\"3000011!q\"\t\"1\"
n!id\t\"3000010!p\"\t\"-2147483649\"
n!id\t\"-5!r\"\t\"0\""
close $f
# Before every call, a command drawn from the whole pool is armed from an idle callback and
# another from a timer, from a generator of its own; what the call does not serve is taken
# back after it. Whatever the call enters the event loop for (a window's construction, a
# posting, a hook) runs them: what would change the model, the windows or the selection is
# refused there, closes wait for the call's return, reading runs. The model is checked after
# each call that ran one. In one seed of three the script library's canvas_build serves the
# event loop as well.
set ::streams(armed) [expr {$seed * 104729 + 29}]
interp alias {} armedPick {} streamPick armed
set ::armedRan 0
proc armedCall {} {
    set entries {}
    for {set i 0} {$i < [llength $::commands]} {incr i 2} { lappend entries $i }
    set entry [armedPick $entries]
    set command [lindex $::commands $entry]
    set call [list $command [armedPick [lindex $::commands [expr {$entry + 1}]]]]
    if {$command eq "__event"} { lappend call [armedPick [concat [lindex $::ids 2] 0]] }
    if {$command in {__cursor __special __editor unlink}} { return [list $command] }
    if {$call eq {__file 10}} { return $call }
    for {set w [armedPick {0 1 2 3}]} {$w > 0} {incr w -1} {
        lappend call [armedPick [concat [lindex $::ids 0] [lindex $::ids 0] [lindex $::ids 1] [lindex $::ids 2] 0 1 -1]]
    }
    return $call
}
set ::armedDone {}
array set ::armedCalls {ran 0 refused 0}
proc armedRun {call} {
    set ::armedRan 1
    incr ::armedCalls(ran)
    if {![catch {uplevel #0 $call} result] && [string first "Error:" $result] < 0} {
        lappend ::armedDone $call
    } elseif {[string match "* refused: *" $result]} {
        incr ::armedCalls(refused)
    }
}
if {$seed % 3 == 0} {
    rename canvas_build session_canvas_build
    proc canvas_build {args} {
        set built [session_canvas_build {*}$args]
        update
        return $built
    }
}

catch {__operation 9 $scratch/structured.ysf}
catch {__operation 7 $scratch/payroll.ysf}
catch {__operation 9 $scratch/ids.ysf}
refreshIds
puts "STATS at 0: nodes=[llength [lindex $::ids 0]] arcs=[llength [lindex $::ids 1]] windows=[llength [lindex $::ids 2]]"
set answered 0
for {set n 1} {$n <= $calls} {incr n} {
    set entry [expr {2 * int(rand() * [llength $commands] / 2)}]
    set command [lindex $commands $entry]
    set call [list $command [pick [lindex $commands [expr {$entry + 1}]]]]
    if {$command eq "__event"} { lappend call [lindex [lindex $::ids 2] 0] }
    if {$command in {__cursor __special __editor unlink}} { set call [list $command] }
    if {$call eq {__file 10}} { lappend call [pick {{} c}] }
    # Arc types added, so that views are saved with more types than windows were made with.
    if {$call eq {__yarlparam 18} && rand() < 0.3} { lappend call 26 added[incr ::added] }
    if {$command eq "unlink"} { set call [list unlink [pick $paths]] }
    set count [expr {$call eq {__file 10} || [lrange $call 0 2] eq {__yarlparam 18 26} ? 0 : int(rand() * 6)}]
    for {set w 0} {$w < $count} {incr w} { lappend call [word] }
    if {$n % 50 == 25} { set call [sequence] }
    if {$n % 50 == 10 || $n % 50 == 35} { set call [hierarchyCall] }
    if {$n % 50 == 40} { set call [postingCall] }
    if {$n % 50 == 30} { set call [edgeLayoutCall] }
    if {$n % 50 == 20} { set call [rolesCall] }
    if {$n % 50 == 15 && (![info exists extremes] || $extremes)} { set call [extremeCall] }
    if {$n % 50 == 45} { set call [list fontCheck $n] }
    if {$n % 50 == 5} { set call [list scrollCheck $n] }
    set idle [armedCall]
    set timer [armedCall]
    puts "CALL $n: [string range $call 0 200] (armed: $idle; $timer)"
    flush stdout
    set armed [list [after idle [list armedRun $idle]] [after 0 [list armedRun $timer]]]
    if {![catch {uplevel #0 $call} result] && [string first "Error:" $result] < 0} {
        incr answered
        if {[lrange $call 0 1] in {{__edit 11} {__edit 12}}} { set detached detached }
    }
    foreach id $armed { after cancel $id }
    if {$::armedRan} {
        set ::armedRan 0
        foreach c $::armedDone {
            if {[lrange $c 0 1] in {{__edit 11} {__edit 12}}} { set detached detached }
        }
        set ::armedDone {}
        check "armed at $n"
    }
    if {$::waitPosted} { set ::waitPosted 0; check "posting at $n" }
    # Dialog answers and postings of the test library would grow without end.
    set ::ycl::posted {}
    set ::ycl::reports {}
    if {$n % 20 == 0} { refreshIds }
    if {[info exists ::env(YARL_SESSION_CHECK_EACH)] && $n % $every != 0} { check $n }
    if {$n % $every == 0} {
        puts "STATS at $n: nodes=[llength [lindex $::ids 0]] arcs=[llength [lindex $::ids 1]] windows=[llength [lindex $::ids 2]]"
        check $n
        if {![info exists ::env(YARL_SESSION_NO_VIEWS)]} { viewRoundTrip $n }
        saveAndReload $n
        refreshIds
    }
}
check end
refreshIds
puts "STATS saved views that no fill of their window shows now: $::unshownViews"
puts "STATS answered=$answered nodes=[llength [lindex $::ids 0]] arcs=[llength [lindex $::ids 1]] windows=[llength [lindex $::ids 2]]"
puts "STATS during postings: refused=$::waitCalls(change) closed=$::waitCalls(close) read=$::waitCalls(read)"
puts "STATS armed: ran=$::armedCalls(ran) refused=$::armedCalls(refused)"
puts "CLEAN $calls"
exit 0
