# Writes one generated COBOL program of about LINES lines (fixed format, valid for
# cobc): a file section, working-storage records, and paragraphs that move, add,
# test, perform, call, read and write.
function line(text) { printf "       %s\n", text }
BEGIN {
  records = int(LINES / 12); if (records < 1) records = 1
  paragraphs = int(LINES / 34); if (paragraphs < 2) paragraphs = 2
  line("IDENTIFICATION DIVISION.")
  line("PROGRAM-ID. " NAME ".")
  line("ENVIRONMENT DIVISION.")
  line("INPUT-OUTPUT SECTION.")
  line("FILE-CONTROL.")
  line("    SELECT IN-FILE ASSIGN TO \"INFILE\"")
  line("        ORGANIZATION IS LINE SEQUENTIAL.")
  line("    SELECT OUT-FILE ASSIGN TO \"OUTFILE\"")
  line("        ORGANIZATION IS LINE SEQUENTIAL.")
  line("DATA DIVISION.")
  line("FILE SECTION.")
  line("FD  IN-FILE.")
  line("01  IN-REC.")
  line("    05  IN-KEY          PIC 9(6).")
  line("    05  IN-DATA         PIC X(74).")
  line("FD  OUT-FILE.")
  line("01  OUT-REC.")
  line("    05  OUT-KEY         PIC 9(6).")
  line("    05  OUT-DATA        PIC X(74).")
  line("WORKING-STORAGE SECTION.")
  for (r = 1; r <= records; r++) {
    line("01  WS-REC-" r ".")
    for (f = 1; f <= 5; f++) line("    05  WS-F" r "-" f "   PIC 9(5) VALUE ZERO.")
  }
  line("PROCEDURE DIVISION.")
  line("MAIN-PARA.")
  line("    OPEN INPUT IN-FILE OUTPUT OUT-FILE.")
  line("    PERFORM PARA-1 THRU PARA-" paragraphs ".")
  line("    CLOSE IN-FILE OUT-FILE.")
  line("    STOP RUN.")
  for (p = 1; p <= paragraphs; p++) {
    a = (p * 7) % records + 1; b = (p * 13) % records + 1
    line("PARA-" p ".")
    line("    MOVE WS-F" a "-1 TO WS-F" b "-2.")
    line("    ADD 1 TO WS-F" a "-3.")
    line("    COMPUTE WS-F" b "-4 = WS-F" a "-1 * 2 + WS-F" b "-5.")
    line("    IF WS-F" a "-3 > 100")
    if (p < paragraphs) line("        PERFORM PARA-" p + 1)
    else line("        MOVE ZERO TO WS-F" a "-3")
    line("    END-IF.")
    line("    CALL \"SUBPROG\" USING WS-REC-" a ".")
    line("    READ IN-FILE AT END MOVE ZERO TO WS-F" b "-1.")
    line("    MOVE IN-KEY TO OUT-KEY.")
    line("    MOVE IN-DATA TO OUT-DATA.")
    line("    WRITE OUT-REC.")
    line("    DISPLAY \"PARAGRAPH " p " DONE\" WS-F" a "-2.")
    line("    SUBTRACT 1 FROM WS-F" b "-3.")
    line("    MOVE SPACES TO OUT-DATA.")
    line("    MULTIPLY 2 BY WS-F" a "-4.")
    line("    INITIALIZE WS-REC-" b ".")
  }
}
