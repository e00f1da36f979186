// The process and file commands: running programs, replacing the process, sleeping and
// deleting files.
#include <tcl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Diagnostics.h"
#include "NumText.h"
#include "YclCommands.h"

namespace {

// Runs "exec" with the words of the command joined by blanks and split again as a list,
// so a word with blanks still gives several arguments, but nothing in a word (brackets,
// "$", ";") is ever read as script. Answers the evaluation's status.
int RunExec(Tcl_Interp* interp, int argc, const char** argv, bool background, bool* caught) {
  Tcl_DString joined;
  Tcl_DStringInit(&joined);
  bool first = true;
  for (int i = 1; i < argc; ++i) {
    if (caught != nullptr && std::strcmp(argv[i], "-catch") == 0) {
      *caught = true;
      continue;
    }
    if (!first) Tcl_DStringAppend(&joined, " ", 1);
    Tcl_DStringAppend(&joined, argv[i], -1);
    first = false;
  }
  int count = 0;
  const char** words = nullptr;
  if (Tcl_SplitList(interp, Tcl_DStringValue(&joined), &count, &words) != TCL_OK) {
    Tcl_DStringFree(&joined);
    return TCL_ERROR;
  }
  Tcl_DStringFree(&joined);
  std::vector<Tcl_Obj*> objv;
  objv.push_back(Tcl_NewStringObj("exec", -1));
  for (int i = 0; i < count; ++i) objv.push_back(Tcl_NewStringObj(words[i], -1));
  if (background) objv.push_back(Tcl_NewStringObj("&", -1));
  Tcl_Free(reinterpret_cast<char*>(words));
  for (Tcl_Obj* obj : objv) Tcl_IncrRefCount(obj);
  // Unheld: execfg runs what the script names, on purpose.
  int status = Tcl_EvalObjv(interp, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
  for (Tcl_Obj* obj : objv) Tcl_DecrRefCount(obj);
  return status;
}

int PostFailure(Tcl_Interp* interp) {
  YarlError(YARL_ERROR, "%s", Tcl_GetStringResult(interp));
  return YarlErrorStatus();
}

}  // namespace

int ExecFgCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  bool caught = false;
  int status = RunExec(interp, argc, argv, false, &caught);
  if (caught) return TCL_OK;
  if (status != TCL_OK) return PostFailure(interp);
  return YarlErrorStatus();
}

int ExecBgCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (RunExec(interp, argc, argv, true, nullptr) != TCL_OK) return PostFailure(interp);
  return YarlErrorStatus();
}

int ForkCmd(ClientData, Tcl_Interp*, int, const char**) {
  YarlError(YARL_ERROR, "\"fork\" is not implemented");
  return YarlErrorStatus();
}

int ExecvpCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc != 3) return wrong_args(argc);
  int count = 0;
  const char** words = nullptr;
  if (Tcl_SplitList(interp, argv[2], &count, &words) != TCL_OK) return TCL_ERROR;
  // An empty vector would start the program without even its own name.
  if (count > 0) {
    Tcl_DString native;
    const char* file = Tcl_TranslateFileName(interp, argv[1], &native);
    if (file != nullptr) {
      std::vector<char*> args;
      for (int i = 0; i < count; ++i) args.push_back(const_cast<char*>(words[i]));
      args.push_back(nullptr);
      // Output still buffered, by the scripts or by the editor, would be lost with the
      // process image.
      for (int which : {TCL_STDOUT, TCL_STDERR}) {
        if (Tcl_Channel channel = Tcl_GetStdChannel(which)) Tcl_Flush(channel);
      }
      std::fflush(nullptr);
      execvp(file, args.data());
      Tcl_DStringFree(&native);
    }
  }
  Tcl_Free(reinterpret_cast<char*>(words));
  Tcl_ResetResult(interp);
  YarlError(YARL_ERROR, "Unable to execute %s", argv[1]);
  return YarlErrorStatus();
}

long long SleepMilliseconds(int seconds) {
  return seconds <= 0 ? 0 : static_cast<long long>(seconds) * 1000;
}

int SleepCmd(ClientData, Tcl_Interp*, int argc, const char** argv) {
  if (argc != 2) return wrong_args(argc);
  // Tcl_Sleep takes an int, so long waits go in pieces.
  for (long long left = SleepMilliseconds(NumAtoi(argv[1])); left > 0;) {
    int piece = left > 1000000 ? 1000000 : static_cast<int>(left);
    Tcl_Sleep(piece);
    left -= piece;
  }
  return YarlErrorStatus();
}

int UnlinkCmd(ClientData, Tcl_Interp*, int argc, const char** argv) {
  if (argc < 2) return wrong_args(argc);
  for (int i = 1; i < argc; ++i) unlink(argv[i]);
  return YarlErrorStatus();
}
