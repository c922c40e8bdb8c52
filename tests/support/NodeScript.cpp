/*
 * Joins Node, a script and its arguments into one shell command, reads all its output through
 * popen, and lets the exit status decide whether that output is returned.
 */
#include "NodeScript.h"

#include <cstdio>
#include <sys/wait.h>

namespace corvasel::test {

namespace {

// Inside single quotes the shell treats only the quote itself as special, so each one closes the
// string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string RunNodeChecker(const std::string& script, const std::vector<std::string>& arguments)
{
    std::string command = Quoted(CORVASEL_NODE) + " " + Quoted(script);
    for (const std::string& argument : arguments)
        command += " " + Quoted(argument);
    // Error output joins the same pipe, so Node's own error messages reach the test's failure text
    // too.
    command += " 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "cannot start node";
    char buffer[512];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string() : output;
}

} // namespace corvasel::test
