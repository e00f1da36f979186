#pragma once

// The console dialogue on a fatal or terminating signal.

// Installs SignalHandler for SIGFPE, SIGILL, SIGSEGV, SIGINT and SIGTERM.
void SignalInstall();
// Asks on the console whether to quit and whether to dump a core file.
void SignalHandler(int signal);
