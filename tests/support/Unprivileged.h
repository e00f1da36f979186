#pragma once

#include <sys/types.h>

#include <functional>
#include <string>


// The nobody account of Debian, for the cases that only a user without privileges shows.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Runs the body in a child process as a user without privileges (nobody, when the test
// runs as root); answers the body's complaints, "skip: ..." when no such user can be had.
std::string Unprivileged(const std::function<std::string()>& body);

// Whether this process runs a body of Unprivileged.
bool RunningUnprivileged();

// Ends the body of Unprivileged at once, its answer "skip: " and why.
[[noreturn]] void SkipUnprivileged(const std::string& why);
