#pragma once
// A fresh folder under the system temp dir for one test's data (client
// preference store, backend database and outbox), removed with everything
// in it when the object goes.

#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace E2e {

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorel-e2e-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            root = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // False when the folder could not be made.
    bool Ok() const { return !root.empty(); }
    // The path of `name` inside the folder (not created).
    std::string Path(const std::string& name) const { return root + "/" + name; }

private:
    std::string root;
};

} // namespace E2e
