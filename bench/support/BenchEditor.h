#pragma once

// An editor inside a benchmark: a small domain in a fresh folder, windows on the
// recording surface, and the base window made.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BaseWindow.h"
#include "Config.h"
#include "EditorRoot.h"
#include "RecordingWindow.h"
#include "YarlDomain.h"

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Makes /tmp/<name>-XXXXXX with the domain "d" and starts the editor on it, its windows
// on the surfaces the factory makes (null: the Tk surface); answers the folder, which the
// caller removes.
inline std::string SetUpBenchEditor(const std::string& name,
                                    BaseWindow::Factory factory = RecordingWindow::Make) {
  std::string dir = "/tmp/" + name + "-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) return "";
  std::filesystem::create_directories(dir + "/d");
  auto write = [&](const char* file, const char* text) {
    if (FILE* f = std::fopen((dir + "/d/" + file).c_str(), "w")) {
      std::fputs(text, f);
      std::fclose(f);
    }
  };
  write("Yarlnode", "Unknown\nModule\nFunction\nCollapse\n");
  write("Yarlarc", "call Function Function\nlevel Unknown Unknown\ncomposite Unknown Unknown\n");
  write("Yarlattr", "loc\n");
  write("Yarlcolor", "1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n6 6 6\n7 7 7\n8 8 8\n");
  ConfigSet("YARLINIT", dir.c_str());
  YinitSetDomain("d");
  BaseWindow::SetFactory(factory);
  CreateBaseWindow();
  return dir;
}
