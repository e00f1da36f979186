# A seeded random session of yarledit's commands, run inside the editor in test mode.
# Set before sourcing: seed, calls, every (calls between checks), scratch (a folder for
# files), samples (the project's YSF samples, copied into the scratch folder and loaded
# first; every path a call names lies in the scratch folder); optional: commands (the command set, below), numbers (the number pool), extremes (1 for the extreme calls, below).
# Prints "CALL n: words" before each call, "CLEAN n" at the end; a fault of the model
# check or of the save-and-reload comparison prints "FAULT ..." and exits with 3.

expr {srand($seed)}

# Each entry: a command and its operation numbers. Left out on purpose: what ends or
# replaces the process or runs programs (__quit, __file 20, execfg, execbg, execvp, fork,
# sleep) and the server hooks. A new graph (__file 10) is of the configured domain only:
# loading files of that domain into another drops the arcs of types it lacks, level arcs
# too, and the loader then hangs their nodes below Root, so a reload differs. Deleting a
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
    if {[string length $token] < 250 && [string first ! $name] < 0 && [string first \" $name] < 0} {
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
    }
    set ::names {}
    foreach line $lines {
        if {$line eq ""} continue
        lassign [split $line \t] relation source destination
        if {[string match a!type-* $relation]} continue
        if {[string match n!* $relation]} {
            if {[string range $relation 2 end] ni $declared} continue
            set value [unquote $destination]
            if {[string length $value] > 500 || [string first \" $value] >= 0} { set value <cut> }
            lappend kept "$relation\t[nodeId $source]\t$value"
        } elseif {[string first ! $source] >= 0} {
            lassign [split $source !] from arc
            lappend kept "$relation\t$from!$arc\t[nodeId $destination]"
        } else {
            if {$source in $nameless} continue
            set value [unquote $destination]
            if {[string length $value] > 500 || [string first \" $value] >= 0} { set value <cut> }
            lappend kept "$relation\t$source\t$value"
        }
    }
    return [concat $kept [lsort -unique $::names]]
}

# Saves the view, closes every window but the base window, reads the view back and saves
# it again: the reading must bring no view number into range and post nothing of type
# counts or corruption, and the
# scales, origins, window geometry and node positions must read back unchanged (node lines
# come in an order of addresses, so the lines are compared sorted).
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
    catch {__file 0}
    set ::ycl::posted {}
    catch {__view 1 $first}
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
        foreach a [rangeLines $first] b [rangeLines $second] {
            if {$a ne $b} { puts "FAULT at $n: the view saved reads back changed: {$a} became {$b}"; exit 3 }
        }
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

# Short sequences every 50 calls, chosen by a generator of their own so the single calls
# keep their stream: a level arc into Root or the clipboard node, then a cut and a clear
# of its source; or an ordinary arc a list names deleted by id, then what reads the lists
# (a collapse, a paste, the exact interface, the contributors, the graph quality).
set ::sequenceState [expr {$seed * 7919 + 1}]
proc sequencePick {list} {
    set ::sequenceState [expr {($::sequenceState * 1103515245 + 12345) % 2147483648}]
    lindex $list [expr {($::sequenceState >> 8) % [llength $list]}]
}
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

# With extremes set to 1: every 50 calls, a call that puts an extreme number where the
# editor reads a type, a position, an id or a contributor count, chosen by a generator of
# its own so the single calls keep their stream.
set ::extremeState [expr {$seed * 104729 + 7}]
proc extremePick {list} {
    set ::extremeState [expr {($::extremeState * 1103515245 + 12345) % 2147483648}]
    lindex $list [expr {($::extremeState >> 8) % [llength $list]}]
}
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
    if {$n % 50 == 40 && [info exists extremes] && $extremes} { set call [extremeCall] }
    puts "CALL $n: [string range $call 0 200]"
    flush stdout
    if {![catch {uplevel #0 $call} result] && [string first "Error:" $result] < 0} {
        incr answered
        if {[lrange $call 0 1] in {{__edit 11} {__edit 12}}} { set detached detached }
    }
    # Dialog answers and postings of the test library would grow without end.
    set ::ycl::posted {}
    set ::ycl::reports {}
    if {$n % 20 == 0} { refreshIds }
    if {[info exists ::env(YARL_SESSION_CHECK_EACH)] && $n % $every != 0} { check $n }
    if {$n % $every == 0} {
        puts "STATS at $n: nodes=[llength [lindex $::ids 0]] arcs=[llength [lindex $::ids 1]] windows=[llength [lindex $::ids 2]]"
        check $n
        viewRoundTrip $n
        saveAndReload $n
        refreshIds
    }
}
check end
refreshIds
puts "STATS answered=$answered nodes=[llength [lindex $::ids 0]] arcs=[llength [lindex $::ids 1]] windows=[llength [lindex $::ids 2]]"
puts "CLEAN $calls"
exit 0
