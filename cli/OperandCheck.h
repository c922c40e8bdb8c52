#pragma once

#include "ConvertRequest.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

// The operands of `corvasel convert` held against the disk before the run
// starts, so that a mistake in them is a usage error that writes nothing: a
// FOLDER that is missing or no folder, a NAME that names no file, a listing
// FILE that is something other than a regular file. What only the run can
// tell (a folder it may not open) is left to the run.
class OperandCheck {
public:
    // nameOperand is NAME as given, before its ".html" is taken off.
    OperandCheck(const ConvertRequest& request, std::string nameOperand);

    // The lines that describe the first problem found; none when the run may go.
    std::vector<std::string> problems() const;

    // Why a FOLDER cannot be converted; empty when it is a folder or when
    // only opening it could tell.
    static std::string FolderProblem(const std::string& folder);
    // Why NAME gives no page file name: its last part is empty, "." or "..".
    static std::string NameProblem(std::string_view name);
    // Why the listing may not go to path: something other than a regular
    // file stands there.
    static std::string ListingFileProblem(const std::string& path);

private:
    std::vector<std::string> folderProblems() const;

    const ConvertRequest& m_request;
    std::string m_nameOperand;
};

} // namespace corvasel
