#include "Signal.h"

#include "SafeFile.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>

namespace {

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGSEGV: return "SIGSEGV";
    case SIGTERM: return "SIGTERM";
    case SIGABRT: return "SIGABRT";
    default: return "*unkown*";
  }
}

// Reads one line from the console and answers its first character; an empty line
// answers 'Y' and the end of input answers the given default.
char ReadAnswer(char atEnd) {
  char first = 0;
  bool any = false;
  for (;;) {
    char ch;
    if (read(STDIN_FILENO, &ch, 1) != 1) return any ? first : atEnd;
    if (ch == '\n') return any ? first : 'Y';
    if (!any) {
      first = ch;
      any = true;
    }
  }
}

}  // namespace

void SignalInstall() {
  for (int signal : {SIGFPE, SIGILL, SIGSEGV, SIGINT, SIGTERM}) std::signal(signal, SignalHandler);
}

void SignalHandler(int signal) {
  std::fprintf(stderr, "yarledit: error: signal %s (%d) has occurred.\n", SignalName(signal), signal);
  std::fputs("Quit yarledit? [y/n]: ", stderr);
  // An unattended run (no console input) quits, so a terminating signal is never ignored.
  char answer = ReadAnswer('Y');
  // Going back into a faulting instruction would only fault again, for ever.
  bool fault = signal == SIGSEGV || signal == SIGILL || signal == SIGFPE;
  if (answer != 'Y' && answer != 'y' && !fault) {
    std::signal(signal, SignalHandler);
    return;
  }
  // Whatever is half written goes, with or without a core.
  SafeFile::RemoveTemporaries();
  std::fputs("Dump a core file? [y/n]: ", stderr);
  answer = ReadAnswer('n');
  if (answer == 'Y' || answer == 'y') {
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
  }
  std::fflush(stdout);
  _exit(signal);
}
