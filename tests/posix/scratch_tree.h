// A scratch directory of the host's file system for the POSIX backend's tests, with its DOS
// spelling (backslashes, the names' own case), removed afterwards.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

class ScratchTree : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/KovScratchXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

    // relative uses slashes; the file's mode is given in octal.
    void file(const std::string& relative, const std::string& contents, mode_t mode = 0644) {
        std::string path = root + "/" + relative;
        std::ofstream(path, std::ios::binary) << contents;
        chmod(path.c_str(), mode);
    }
    void directory(const std::string& relative) { mkdir((root + "/" + relative).c_str(), 0755); }

    // "C:\tmp\KovScratchAb12Cd" and the rest in DOS form.
    std::string dos(const std::string& relative = "") const {
        std::string text = "C:" + root + (relative.empty() ? "" : "/" + relative);
        for (char& c : text)
            if (c == '/') c = '\\';
        return text;
    }

    std::string root;
};
