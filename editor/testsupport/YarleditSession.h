#pragma once

#include <map>
#include <string>
#include <vector>

#include "RunProgram.h"

// Runs the real yarledit for end-to-end tests: on an X server of its own (Xvfb), with
// the build's script library in test mode (dialogs answer from a queue, postings are
// recorded), a temporary installation root, a configuration file and a domain folder.
// A test drives the editor with a Tcl script named first on the command line; the script
// ends the run with "exit".
class YarleditSession {
 public:
  YarleditSession();

  // The installation root (YARL); the working directory is root/work.
  std::string Root() const { return dir_.File("root"); }
  std::string WorkDir() const { return dir_.File("root/work"); }
  std::string ConfigPath() const { return dir_.File("root/yarlcfg.env"); }
  const TempDir& Dir() const { return dir_; }

  // Sets a line of the configuration file; an empty value keeps the key with no text.
  void SetConfig(const std::string& key, const std::string& value);
  void RemoveConfig(const std::string& key);
  // Runs this yarledit in place of the build's (an installed one).
  void SetProgram(const std::string& path) { program_ = path; }
  // Writes a file under the root (folders are created).
  std::string WriteFile(const std::string& relativePath, const std::string& text) const;

  // Runs yarledit with these arguments after the program path, with the configuration
  // written first. Options may add input, environment (an empty value unsets) or a
  // working directory.
  RunResult Run(const std::vector<std::string>& args, RunOptions options = {}) const;
  // Writes the script and runs "yarledit <script> -env <config>" and the extra arguments.
  RunResult RunScript(const std::string& script, const std::vector<std::string>& extra = {},
                      RunOptions options = {}) const;

 private:
  TempDir dir_;
  std::map<std::string, std::string> config_;
  std::string program_;
};

// An X server of its own for one test, stopped by the destructor.
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  // One server for the whole test process, for tests that open Tk in the process itself:
  // Tk keeps its display connections, so a server that went away between tests would
  // end the process. It ends with the process.
  static XvfbServer& Shared();
  // ":N", or empty when the server did not start.
  const std::string& Display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
};
