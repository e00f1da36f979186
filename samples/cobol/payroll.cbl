      * Weekly pay run: reads the employees, writes one payment each,
      * and hands the totals to the audit program.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. PAYROLL.
       AUTHOR. THE YARL TEAM.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT EMP-FILE ASSIGN TO "EMPFILE"
               ORGANIZATION IS LINE SEQUENTIAL.
           SELECT PAY-FILE ASSIGN TO "PAYFILE"
               ORGANIZATION IS LINE SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD  EMP-FILE.
       01  EMP-REC.
           05  EMP-ID          PIC 9(6).
           05  EMP-NAME        PIC X(30).
           05  EMP-HOURS       PIC 9(3).
           05  EMP-RATE        PIC 9(3)V99.
       FD  PAY-FILE.
       01  PAY-REC.
           05  PAY-ID          PIC 9(6).
           05  PAY-AMOUNT      PIC 9(7)V99.
       WORKING-STORAGE SECTION.
       01  WS-FLAGS.
           05  WS-EOF          PIC X VALUE "N".
       01  WS-TOTALS.
           05  WS-GROSS        PIC 9(7)V99 VALUE ZERO.
           05  WS-COUNT        PIC 9(5) VALUE ZERO.
       PROCEDURE DIVISION.
       MAIN-LINE SECTION.
       START-UP.
           OPEN INPUT EMP-FILE OUTPUT PAY-FILE.
           PERFORM READ-EMP.
           PERFORM PAY-EMP THRU PAY-EMP-EXIT UNTIL WS-EOF = "Y".
           CALL "AUDIT" USING WS-TOTALS.
           CALL 'LOGGER' USING 'PAYROLL DONE'.
           CLOSE EMP-FILE PAY-FILE.
           STOP RUN.
       WORKER SECTION.
       READ-EMP.
           READ EMP-FILE AT END MOVE "Y" TO WS-EOF.
       PAY-EMP.
           COMPUTE WS-GROSS = EMP-HOURS * EMP-RATE.
           MOVE EMP-ID TO PAY-ID.
           MOVE WS-GROSS TO PAY-AMOUNT.
           WRITE PAY-REC.
           ADD 1 TO WS-COUNT.
           PERFORM READ-EMP.
       PAY-EMP-EXIT.
           EXIT.
