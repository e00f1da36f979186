#pragma once

// The one text file every report of the editor is written into before the scripts show
// it: "<TMPDIR>/yarl-<pid>-rpt.txt". A report is ReportOpen, ReportWrites (stop at the
// first 0), ReportClose, then ReportShow.

// Starts a report: an open file stays open and is appended to; otherwise the file is
// made empty. A file that cannot be made posts "Unable to open %s" and sends the
// report's texts to the alert log until ReportClose.
void ReportOpen();
// 1 on success, 0 when the file write fails (texts are written a buffer at a time, so a
// failure may show at a later call or at ReportClose); without an open file the text
// becomes an alert line and the answer is 1.
int ReportWrite(const char* text);
// printf form of ReportWrite, with no length limit.
int ReportWritef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes what the report holds so far: 0 when a write of this report failed. A report
// whose lines must reach the file before it goes on (a title) asks it.
int ReportFlush();
// Writes what the report holds and closes the file: 0 when a write of this report failed.
int ReportClose();
const char* ReportPath();
// Asks the scripts to show the file: "w_texteditor" with the path as one word; a report
// whose file could not be made is not shown.
void ReportShow();
