#include "tools/include-check/IncludeChecker.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/TestEnvironment.h"
#include "tools/include-check/ClientLayers.h"

namespace marlevo::includecheck {
namespace {

namespace fs = std::filesystem;

std::string describe(const std::vector<Violation>& violations) {
    std::string out;
    for (const Violation& violation : violations) {
        out += violation.description() + "\n";
    }
    return out;
}

TEST(IncludeCheckerTest, TheSourceTreeKeepsItsLayers) {
    const IncludeChecker checker(ClientLayers::all(), ClientLayers::allowedCycles());
    const std::vector<Violation> violations = checker.check(MARLEVO_SOURCE_DIR);
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

TEST(IncludeCheckerTest, EachLayerReachesOnlyWhatItMayUse) {
    const IncludeChecker checker(ClientLayers::all());
    const struct {
        const char* file;
        const char* line;
        bool allowed;
    } cases[] = {
        // The platform knows nothing of the app, its tools or its tests.
        {"platform/foundation/RunLoop.cpp", "#include \"platform/foundation/Clock.h\"", true},
        {"platform/foundation/RunLoop.cpp", "#include \"platform/ui/View.h\"", false},
        {"platform/net/HttpClient.cpp", "#include \"platform/ui/View.h\"", false},
        {"platform/ui/View.cpp", "#include \"platform/net/Url.h\"", true},
        {"platform/ui/View.cpp", "#include \"src/Core/State/ManagerGlobeUntil.h\"", false},
        {"platform/ui/View.cpp", "#include \"tools/marlevo/Console.h\"", false},
        {"platform/services/Share.cpp", "#include \"tests/support/FixtureServer.h\"", false},
        {"platform/Other/New.cpp", "#include \"src/App/AppDelegate.h\"", false},
        // Core knows nothing of the start-up or the screens.
        {"src/Core/Model/Record.h", "#include \"platform/foundation/Value.h\"", true},
        {"src/Core/Model/Record.h", "#include \"platform/ui/Color.h\"", false},
        {"src/Core/Model/Record.h", "#include \"src/Core/State/UrlConfig.h\"", false},
        {"src/Core/State/UrlConfig.cpp", "#include \"src/Protocol/ProtocolConstants.h\"", true},
        {"src/Core/State/UrlConfig.cpp", "#include \"src/Core/Net/ManagerHttpBase.h\"", false},
        {"src/Core/State/UrlConfig.cpp", "#include \"src/UI/Base/ColorHex.h\"", false},
        {"src/Core/State/UrlConfig.cpp", "#include \"platform/security/Keychain.h\"", true},
        {"src/Core/State/ManagerGlobeUntil.cpp", "#include \"platform/ui/ProgressHUD.h\"", false},
        {"src/Core/Net/ManagerHttpBase.cpp", "#include \"platform/ui/Application.h\"", false},
        {"src/Core/Net/ServerOperation.cpp", "#include \"src/Core/State/UrlConfig.h\"", true},
        {"src/Core/Net/ServerOperation.cpp", "#include \"src/Protocol/ProtocolConstants.h\"", true},
        {"src/Core/Net/ServerOperation.cpp", "#include <src/UI/Home/HomeViewController.h>", false},
        {"src/Core/Net/ServerOperation.cpp", "#include \"src/Core/Download/CommonHelper.h\"", false},
        {"src/Core/Download/DownLoadOperation.cpp", "#include \"src/Core/Model/FileModel.h\"", true},
        {"src/Core/Download/DownLoadOperation.cpp", "#include \"platform/net/DownloadTransfer.h\"", true},
        {"src/Core/Download/DownLoadOperation.cpp", "#include \"src/Core/Net/ManagerHttpBase.h\"", false},
        {"src/Core/Download/DownLoadListOperation.cpp", "#include \"platform/ui/AlertView.h\"", true},
        {"src/Core/Download/DownLoadListOperation.cpp", "#include \"platform/ui/View.h\"", false},
        {"src/Core/Download/FileRecord.cpp", "#include \"src/UI/DownLoad/DownloadQueue.h\"", false},
        {"src/Core/Download/FileRecord.cpp", "#include \"src/UI/Home/HomeViewController.h\"", false},
        {"src/Core/Other/New.cpp", "#include \"src/Core/Model/Record.h\"", true},
        {"src/Core/Other/New.cpp", "#include \"src/UI/Base/PageView.h\"", false},
        // The protocol's texts stand on nothing; a new folder of src/ has no place above them yet.
        {"src/Protocol/ProtocolConstants.h", "#include \"platform/foundation/Value.h\"", false},
        {"src/Protocol/ProtocolConstants.h", "#include \"src/Core/Model/Record.h\"", false},
        {"src/Other/New.cpp", "#include \"src/Protocol/ProtocolConstants.h\"", true},
        {"src/Other/New.cpp", "#include \"src/App/AppDelegate.h\"", false},
        // The shared screen parts know no feature and not the start-up.
        {"src/UI/Base/PageView.cpp", "#include \"src/Core/Net/ManagerHttpBase.h\"", true},
        {"src/UI/Base/PageView.cpp", "#include \"src/App/AppDelegate.h\"", false},
        {"src/UI/Base/PageView.cpp", "#include \"src/UI/News/NewsViewController.h\"", false},
        // A feature knows no other feature, not even the screens it opens.
        {"src/UI/News/NewsViewController.cpp", "#include \"src/UI/Base/PageView.h\"", true},
        {"src/UI/News/NewsViewController.cpp", "#include \"src/UI/App/AppViewController.h\"", false},
        {"src/UI/News/NewsViewController.cpp", "#include \"src/App/AppDelegate.h\"", false},
        {"src/UI/News/NewsViewController.cpp", "#include \"src/Core/Download/CommonHelper.h\"", true},
        {"src/UI/Home/HomeViewController.cpp", "#include \"src/UI/Base/ScreenNavigator.h\"", true},
        {"src/UI/Home/HomeViewController.cpp", "#include \"src/UI/User/MessageDetailViewController.h\"",
         false},
        {"src/UI/Home/HomeViewController.cpp", "#include \"src/UI/News/NewDetailViewController.h\"", false},
        {"src/UI/News/NewDetailViewController.cpp", "#include \"src/UI/User/LoginViewController.h\"", false},
        {"src/UI/App/AppDetailViewController.cpp", "#include \"src/UI/User/LoginViewController.h\"", false},
        {"src/UI/User/UserCollectViewController.cpp", "#include \"src/UI/App/AppDetailViewController.h\"",
         false},
        {"src/UI/DownLoad/DownLoadViewController.cpp", "#include \"src/Core/Download/CommonHelper.h\"", true},
        {"src/UI/Other/New.cpp", "#include \"src/UI/Home/HomeViewController.h\"", false},
        // The start-up builds the shell from everything below it, but not from the tools.
        {"src/App/AppDelegate.cpp", "#include \"src/UI/Home/HomeViewController.h\"", true},
        {"src/App/AppDelegate.cpp", "#include \"tools/marlevo/Console.h\"", false},
        // A tool stands on the platform and the client but on no other tool, nor on the tests.
        {"tools/marlevo/Console.cpp", "#include \"src/App/AppDelegate.h\"", true},
        {"tools/marlevo/Console.cpp", "#include \"platform/ui/View.h\"", true},
        {"tools/marlevo/Console.cpp", "#include \"tools/demo-server/DemoServer.h\"", false},
        {"tools/marlevo/Console.cpp", "#include \"tests/support/FixtureServer.h\"", false},
        {"tools/marlevo/Console.cpp", "#include \"bench/CellCensus.h\"", false},
        {"tools/Other/New.cpp", "#include \"tools/marlevo/Console.h\"", false},
        // The demo server shares only the protocol's texts with the client.
        {"tools/demo-server/DemoServer.cpp", "#include \"src/Protocol/ProtocolConstants.h\"", true},
        {"tools/demo-server/DemoServer.cpp", "#include \"src/Core/Net/ManagerHttpBase.h\"", false},
        {"tools/demo-server/DemoServer.cpp", "#include \"src/Core/Net/ServerOperation.h\"", false},
        {"tools/demo-server/DemoServer.cpp", "#include \"platform/foundation/RunLoop.h\"", false},
        {"tools/include-check/main.cpp", "#include \"src/Core/Model/Record.h\"", false},
        // The benchmarks use the client and the tests' fixture server.
        {"bench/HttpBench.cpp", "#include \"tests/support/FixtureServer.h\"", true},
        {"bench/HttpBench.cpp", "#include \"src/UI/News/NewsViewController.h\"", true},
        {"bench/HttpBench.cpp", "#include \"tests/UI/News/NewsTestSupport.h\"", false},
        {"bench/HttpBench.cpp", "#include \"tools/marlevo/Console.h\"", false},
        // Other libraries, plain names and files outside the layers are not checked.
        {"src/Core/Model/Record.h", "#include <memory>", true},
        {"src/Core/Model/Record.h", "#include <gtest/gtest.h>", true},
        {"src/Core/Model/Record.cpp", "#include \"Record.h\"", true},
        {"tests/Core/Model/RecordTest.cpp", "#include \"src/App/AppDelegate.h\"", true},
        // A relative climb out hides where it goes.
        {"src/Core/Model/Record.cpp", "#include \"../../App/AppDelegate.h\"", false},
        {"src/UI/Home/HomeViewController.cpp", "#include \"../News/NewsViewController.h\"", false},
        // Spacing of the directive does not hide it.
        {"src/Core/State/UrlConfig.cpp", "  #  include   \"src/App/AppDelegate.h\"", false},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("#pragma once\n\n") + c.line + "\n";
        const std::vector<Violation> violations = checker.checkText(c.file, text);
        if (c.allowed) {
            EXPECT_TRUE(violations.empty()) << c.file << ": " << c.line << "\n" << describe(violations);
        } else {
            ASSERT_EQ(violations.size(), 1u) << c.file << ": " << c.line;
            EXPECT_EQ(violations[0].file, c.file);
            EXPECT_EQ(violations[0].line, 3);
        }
    }
}

TEST(IncludeCheckerTest, AViolationNamesTheFileTheLineAndWhatTheLayerMayInclude) {
    const IncludeChecker checker(ClientLayers::all());
    const std::vector<Violation> violations =
        checker.checkText("src/Core/State/UrlConfig.cpp", "#include \"src/UI/Base/ColorHex.h\"\n");
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].description(),
              "src/Core/State/UrlConfig.cpp:1: includes \"src/UI/Base/ColorHex.h\": src/Core/State/ may "
              "include only its own folder and platform/foundation/, platform/net/, platform/security/, "
              "src/Protocol/, src/Core/Model/");
}

// Folders include each other without a cycle, but for the pairs allowed by name; an allowed pair
// counts as one folder, so a cycle through it and a third folder still fails.
TEST(IncludeCheckerTest, ACycleBetweenFoldersFailsAtEachIncludeThatClosesIt) {
    const std::vector<Layer> layers{{"src/*/", {"src/"}}};
    const struct {
        const char* name;
        std::vector<FolderPair> allowed;
        std::vector<std::pair<const char*, const char*>> includes;  // file, included
        std::vector<std::string> violations;                        // "file:line: reason"
    } cases[] = {
        {"one way", {}, {{"src/A/a.cpp", "src/B/b.h"}, {"src/B/b.cpp", "src/C/c.h"}}, {}},
        {"two folders",
         {},
         {{"src/A/a.cpp", "src/B/b.h"}, {"src/B/b.cpp", "src/A/a.h"}},
         {"src/A/a.cpp:1: a cycle between folders: src/A/ -> src/B/ -> src/A/",
          "src/B/b.cpp:1: a cycle between folders: src/B/ -> src/A/ -> src/B/"}},
        {"three folders, one edge outside the cycle",
         {},
         {{"src/A/a.cpp", "src/B/b.h"},
          {"src/B/b.cpp", "src/C/c.h"},
          {"src/C/c.cpp", "src/A/a.h"},
          {"src/D/d.cpp", "src/A/a.h"}},
         {"src/A/a.cpp:1: a cycle between folders: src/A/ -> src/B/ -> src/C/ -> src/A/",
          "src/B/b.cpp:1: a cycle between folders: src/B/ -> src/C/ -> src/A/ -> src/B/",
          "src/C/c.cpp:1: a cycle between folders: src/C/ -> src/A/ -> src/B/ -> src/C/"}},
        {"an allowed pair",
         {{"src/B/", "src/A/"}},
         {{"src/A/a.cpp", "src/B/b.h"}, {"src/B/b.cpp", "src/A/a.h"}},
         {}},
        {"two allowed pairs sharing a folder",
         {{"src/A/", "src/B/"}, {"src/B/", "src/C/"}},
         {{"src/A/a.cpp", "src/B/b.h"}, {"src/B/b.cpp", "src/C/c.h"}, {"src/C/c.cpp", "src/A/a.h"}},
         {}},
        {"an allowed pair and a third folder",
         {{"src/A/", "src/B/"}},
         {{"src/A/a.cpp", "src/B/b.h"},
          {"src/B/b.cpp", "src/A/a.h"},
          {"src/B/b2.cpp", "src/C/c.h"},
          {"src/C/c.cpp", "src/A/a.h"}},
         {"src/B/b2.cpp:1: a cycle between folders: src/A/ + src/B/ -> src/C/ -> src/A/ + src/B/",
          "src/C/c.cpp:1: a cycle between folders: src/C/ -> src/A/ + src/B/ -> src/C/"}},
    };
    // An include against the layers is that and no more: it closes no cycle.
    const std::vector<Layer> strict{{"src/A/", {"src/B/"}}, {"src/B/", {}}};
    const std::map<std::string, std::string> wrong{{"src/A/a.cpp", "#include \"src/B/b.h\"\n"},
                                                   {"src/B/b.cpp", "\n#include \"src/A/a.h\"\n"}};
    const std::vector<Violation> reported = IncludeChecker(strict).checkFiles(wrong);
    ASSERT_EQ(reported.size(), 1u) << describe(reported);
    EXPECT_EQ(reported[0].file, "src/B/b.cpp");
    EXPECT_EQ(reported[0].line, 2);
    EXPECT_EQ(reported[0].reason, "src/B/ may include only its own folder and ");
    for (const auto& c : cases) {
        std::map<std::string, std::string> files;
        for (const auto& [file, included] : c.includes) {
            files[file] += std::string("#include \"") + included + "\"\n";
        }
        std::vector<std::string> found;
        for (const Violation& violation : IncludeChecker(layers, c.allowed).checkFiles(files)) {
            found.push_back(violation.file + ":" + std::to_string(violation.line) + ": " + violation.reason);
        }
        EXPECT_EQ(found, c.violations) << c.name;
    }
}

TEST(IncludeCheckerTest, NoCycleBetweenFoldersIsAllowedByName) {
    EXPECT_TRUE(ClientLayers::allowedCycles().empty());
}

// The layers keep the order of the levels: platform, protocol, Core, the shared screen parts, the
// features, the start-up, then the tools and the benchmarks. No layer may include a level above
// its own, nor, above Core, a folder of its own level.
TEST(IncludeCheckerTest, NoLayerMayIncludeALevelAboveItsOwn) {
    const std::vector<std::string> order{"platform/", "src/Protocol/", "src/Core/", "src/UI/Base/",
                                         "src/UI/",   "src/App/",      "tools/",    "bench/"};
    const std::vector<int> levelOfEntry{0, 1, 2, 3, 4, 5, 6, 6};
    std::vector<std::vector<std::string>> expectedLevels{
        {"platform/"}, {"src/Protocol/"}, {"src/Core/"},       {"src/UI/Base/"},
        {"src/UI/"},   {"src/App/"},      {"tools/", "bench/"}};
    EXPECT_EQ(ClientLayers::levels(), expectedLevels);
    // The level of a folder or a header: that of the longest folder of the order holding it; -1 for
    // none (the tests' helpers, which only the benchmarks use).
    const auto levelOf = [&](const std::string& path) {
        int level = -1;
        std::size_t longest = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (path.rfind(order[i], 0) == 0 && order[i].size() > longest) {
                longest = order[i].size();
                level = levelOfEntry[i];
            }
        }
        return level;
    };
    for (const Layer& layer : ClientLayers::all()) {
        // A new folder of src/ stands just above the protocol until it is given its place.
        const int own = layer.folder == "src/*/" ? 2 : levelOf(layer.folder);
        ASSERT_GE(own, 0) << layer.folder;
        for (const std::string& entry : layer.mayInclude) {
            // "src/" is the client as a whole, for the tools and the benchmarks only.
            if (entry == "src/") {
                EXPECT_EQ(own, 6) << layer.folder;
                continue;
            }
            const int level = levelOf(entry);
            if (level < 0) {
                EXPECT_EQ(layer.folder, "bench/") << entry;
                continue;
            }
            // Within the platform and Core the entries order the folders themselves, and the cycle
            // check refuses any loop.
            EXPECT_TRUE(level < own || (level == own && (own == 0 || own == 2) && layer.folder != "src/*/"))
                << layer.folder << " -> " << entry;
        }
    }
}

// The check program over a scratch copy of the tree, with wrong includes planted in real files.
class IncludeCheckProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testsupport::makeTemporaryFolder();
        for (const char* folder : {"platform", "src", "tools", "bench"}) {
            fs::copy(fs::path(MARLEVO_SOURCE_DIR) / folder, root_ / folder, fs::copy_options::recursive);
        }
    }
    void TearDown() override { fs::remove_all(root_); }

    // The program's exit status and output over the scratch tree.
    std::pair<int, std::string> run() const {
        std::string command = "'";
        command += MARLEVO_INCLUDE_CHECK_PROGRAM;
        command += "' '" + root_.string() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        std::array<char, 512> buffer{};
        while (pipe && std::fgets(buffer.data(), buffer.size(), pipe)) {
            output += buffer.data();
        }
        const int status = pipe ? pclose(pipe) : -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }

    void append(const std::string& file, const std::string& text) const {
        std::ofstream out(root_ / file, std::ios::app);
        out << text;
    }

    fs::path root_;
};

TEST_F(IncludeCheckProgramTest, PassesOnTheTreeAndFailsOnEachPlantedWrongInclude) {
    const auto [cleanStatus, cleanOutput] = run();
    ASSERT_EQ(cleanStatus, 0) << cleanOutput;

    const struct {
        const char* file;
        const char* include;
    } planted[] = {
        {"platform/foundation/RunLoop.cpp", "src/Core/State/ManagerGlobeUntil.h"},
        {"platform/ui/View.cpp", "tools/marlevo/Client.h"},
        {"src/Core/State/ManagerGlobeUntil.cpp", "src/UI/Base/ColorHex.h"},
        {"src/Core/Net/ManagerHttpBase.cpp", "src/UI/Home/HomeViewController.h"},
        {"src/UI/Base/CommSegListController.cpp", "src/App/AppDelegate.h"},
        {"src/UI/Base/PageView.h", "src/UI/User/MessageDetailViewController.h"},
        {"src/UI/News/NewsViewController.cpp", "src/UI/App/AppViewController.h"},
        {"tools/demo-server/DemoServer.cpp", "src/Core/Net/ManagerHttpBase.h"},
        {"bench/HttpBench.cpp", "tools/marlevo/Client.h"},
        // Upward inside Core, out of Core, and sideways between features; Core on the views.
        {"src/Core/State/ManagerGlobeUntil.cpp", "platform/ui/ProgressHUD.h"},
        {"src/Core/State/UrlConfig.cpp", "src/Core/Net/ManagerHttpBase.h"},
        {"src/Core/Download/CommonHelper.cpp", "src/UI/DownLoad/DownLoadViewController.h"},
        {"src/Protocol/ProtocolConstants.h", "src/Core/State/UrlConfig.h"},
        {"src/UI/Home/HomeViewController.cpp", "src/UI/News/NewDetailViewController.h"},
        {"src/UI/User/UserCollectViewController.cpp", "src/UI/App/AppDetailViewController.h"},
    };
    for (const auto& p : planted) {
        const fs::path path = root_ / p.file;
        ASSERT_TRUE(fs::exists(path)) << p.file;
        const fs::path saved = root_ / "saved";
        fs::copy_file(path, saved, fs::copy_options::overwrite_existing);
        append(p.file, std::string("#include \"") + p.include + "\"\n");

        const auto [status, output] = run();
        EXPECT_EQ(status, 1) << p.file;
        EXPECT_NE(output.find(std::string(p.file) + ":"), std::string::npos) << output;
        EXPECT_NE(output.find(std::string("includes \"") + p.include + "\""), std::string::npos) << output;
        EXPECT_NE(output.find("1 include(s) against the layers"), std::string::npos) << output;

        fs::copy_file(saved, path, fs::copy_options::overwrite_existing);
    }
    EXPECT_EQ(run().first, 0);
}

TEST_F(IncludeCheckProgramTest, ARootThatIsNoSourceTreeIsRefused) {
    fs::remove_all(root_ / "src");
    EXPECT_EQ(run().first, 2);
}

}  // namespace
}  // namespace marlevo::includecheck
