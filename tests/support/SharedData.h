#pragma once

// Outside data lies beside the project (../shared/data), not in it: a clone alone
// has none, so the tests that read it skip. CI has the data and sets
// YARL_REQUIRE_SHARED_DATA, which turns such a skip into a failure.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A path under the outside data folder.
inline std::filesystem::path SharedDataPath(const std::string& relative) {
  return std::filesystem::path(YARL_SHARED_DIR) / "data" / relative;
}

inline bool SharedDataRequired() {
  const char* value = std::getenv("YARL_REQUIRE_SHARED_DATA");
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

// Ends the test when `where` does not exist: a skip that says so, or a failure
// when the data is required.
#define YARL_NEED_SHARED_DATA(where)                                                     \
  do {                                                                                   \
    const std::filesystem::path yarl_shared_path_ = (where);                             \
    if (!std::filesystem::exists(yarl_shared_path_)) {                                   \
      if (SharedDataRequired()) {                                                        \
        FAIL() << "outside data " << yarl_shared_path_                                   \
               << " is missing, and YARL_REQUIRE_SHARED_DATA asks for it";               \
      }                                                                                  \
      GTEST_SKIP() << "outside data " << yarl_shared_path_                               \
                   << " is absent (a clone of the project alone has none)";              \
    }                                                                                    \
  } while (0)
