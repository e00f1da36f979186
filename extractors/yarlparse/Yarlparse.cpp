#include "Yarlparse.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ShellPipe.h"

void YarlparseSetPreprocessor(const char* program, const char* yarlcpp, YarlparseOptions& options) {
  if (yarlcpp == nullptr) {
    options.preprocessor = "cc -E";
    std::fprintf(stderr, "%s: YARLCPP is undefined; preprocessor is %s\n", program,
                 options.preprocessor.c_str());
  } else {
    options.preprocessor = yarlcpp;
  }
}

void YarlparseReadOptions(int argc, char** argv, YarlparseOptions& options) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const char* arg = argv[i];
    switch (arg[1]) {
      case 'D':
      case 'I':
        options.preprocessor += " " + ShellQuote(arg);
        break;
      case 'h':
        options.help = true;
        return;
      case 'o':
        // The next argument is the output file whatever it looks like.
        if (i + 1 < argc) {
          options.hasOutput = true;
          options.outputFile = argv[++i];
        }
        break;
      case 'p':
        options.child = arg + 2;
        break;
      case 'w':
        options.wait = true;
        break;
      default:
        options.childOptions += " " + ShellQuote(arg);
        break;
    }
  }
  for (; i < argc; ++i) options.files.push_back(argv[i]);
}

YarlparsePipeline YarlparseCommandLine(const YarlparseOptions& options, const std::string& file) {
  YarlparsePipeline p;
  p.producer = options.preprocessor + " " + ShellQuote(file);
  p.consumer = options.child + options.childOptions;
  if (options.hasOutput) p.consumer += " >> " + ShellQuote(options.outputFile);
  return p;
}

void usage(const char* program, const std::string& child) {
  std::fprintf(stderr, "yarlparse - 19-NOV-2002\n");
  std::fprintf(stderr, "\nusage: %s [yarlparse options] [child parser options]\n", program);
  std::fprintf(stderr, "yarlparse options are:\n");
  std::fprintf(stderr, "\t-h\t\tprint this help\n");
  std::fprintf(stderr, "\t-o file\t\tuse file for YSF output\n");
  std::fprintf(stderr, "\t-p<parser>\tparser to use\n");
  std::fprintf(stderr, "\t-w\t\twait for user input before parsing\n");
  std::fprintf(stderr, "\t-I<path>\tpath for include files (passed to YARLCPP)\n");
  std::fprintf(stderr, "\t-D<define>\tC macro definition (passed to YARLCPP)\n");
  std::fprintf(stderr, "\nchild parser options for %s are:\n", child.c_str());
  ShellRun(child + " -h");
}

namespace {

void WaitForUser() {
  std::fputs("press enter to continue:", stdout);
  std::fflush(stdout);
  // One byte straight from the descriptor, so nothing more is taken from
  // input that the pipelines may inherit.
  char c;
  while (read(0, &c, 1) < 0 && errno == EINTR) {
  }
}

// The run starts with an empty output where the output is a regular file, directly
// or through links: it is emptied in place, so links stay and point to this run's
// facts. Whatever else is there (a FIFO, a device, a socket, a terminal) is written
// to as the pipelines write, never deleted or replaced. A folder is an error.
// Truncating never opens the path, so no device sees an open it did not ask for.
bool ResetOutput(const char* program, const std::string& path) {
  if (truncate(path.c_str(), 0) == 0) return true;
  int error = errno;
  struct stat st;
  // Nothing there, or a link to nothing: the pipelines make the file.
  if (error == ENOENT) return true;
  if (error == EINVAL && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
      !S_ISDIR(st.st_mode)) {
    return true;
  }
  // Appending to what is left would mix an earlier run into this one.
  std::fprintf(stderr, "%s: cannot empty output file %s: %s\n", program, path.c_str(),
               std::strerror(error));
  return false;
}

}  // namespace

int YarlparseRun(const char* program, const YarlparseOptions& options) {
  // A misplaced option is found before anything is deleted or run.
  for (const std::string& file : options.files) {
    if (file[0] == '-') {
      std::fprintf(stderr, "%s: error, bad syntax, option %s\n", program, file.c_str());
      return 1;
    }
  }
  // Run alone, an empty child would end at once and look like a success.
  if (!options.files.empty() && options.child.find_first_not_of(" \t\n") == std::string::npos) {
    std::fprintf(stderr, "%s: error, bad syntax, option -p%s\n", program, options.child.c_str());
    return 1;
  }
  if (options.hasOutput && !ResetOutput(program, options.outputFile)) return 1;

  int count = 0;
  int status = 0;
  for (const std::string& file : options.files) {
    YarlparsePipeline p = YarlparseCommandLine(options, file);
    std::fprintf(stderr, "%s: %s | %s\n", program, p.producer.c_str(), p.consumer.c_str());
    ++count;
    if (options.wait) WaitForUser();
    status = ShellRunPipeline(p.producer, p.consumer);
    if (status < 0) {
      std::fprintf(stderr, "%s: cannot run a pipeline: %s\n", program, std::strerror(errno));
      status = 1;
    }
    if (status != 0) {
      std::fprintf(stderr, "%s: parse of file %s failed\n", program, file.c_str());
      break;
    }
  }
  std::fprintf(stderr, "%s: %d file(s) parsed\n", program, count);
  return status;
}
