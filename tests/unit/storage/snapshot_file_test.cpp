// The saved file on disk: replaced whole, for the user alone; a file that is no snapshot of the
// origin set aside beside itself with one line, and the run started empty.
#include "core/storage/snapshot_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mirvolt::core::storage {
namespace {

namespace fs = std::filesystem;
// Writes, loads and sets aside snapshot files in a throwaway folder under the system's temporary
// directory. SetUp makes the folder for each test and derives path_ from it and this origin, so
// the writer, the loader and the files planted by put() all meet at one path. The checks then
// compare the map returned, the text sent to the error stream and the names left in the folder.
constexpr std::string_view kOrigin = "https://dashboard.test:48443";

class SnapshotFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "mirvolt-snapshot-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer ending in a
    // null; afterwards pattern holds the real folder name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = snapshotPath(folder_.string(), kOrigin);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void put(const std::string& text) {
    // Nothing may have been written yet, so the parent folder can be absent, and the stream below
    // would then fail to open without a word.
    fs::create_directories(fs::path(path_).parent_path());
    std::ofstream(path_, std::ios::binary) << text;
  }
  [[nodiscard]] std::vector<std::string> namesBeside() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path folder_;
  std::string path_;
};

TEST_F(SnapshotFile, AWriteReplacesTheFileWholeForTheUserAlone) {
  // The origin becomes a single file name: "://" and the port's ":" each turn into one underscore,
  // and the dots stay.
  EXPECT_EQ(path_, folder_.string() + "/local-storage/https_dashboard.test_48443.json");
  EXPECT_EQ(snapshotPath(folder_.string() + "/", kOrigin), path_);
  const StorageMap first{{"token", "t"}};
  const StorageMap second{{"token", "t2"}};
  ASSERT_TRUE(writeSnapshot(path_, snapshotText(kOrigin, first)));
  ::chmod(path_.c_str(), 0644);  // a file left readable by others is made private again
  ASSERT_TRUE(writeSnapshot(path_, snapshotText(kOrigin, second)));
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  // The mask drops the file type bits of st_mode; 0600 is read and write for the owner and nothing
  // for anyone else.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  // One name also means that the write left no ".new" file behind.
  EXPECT_EQ(namesBeside(), std::vector<std::string>{"https_dashboard.test_48443.json"});
  std::ostringstream errors;
  EXPECT_EQ(loadSnapshot(path_, kOrigin, errors), second);
  EXPECT_EQ(errors.str(), "");
}

TEST_F(SnapshotFile, NoFileIsAnEmptyStartWithoutALine) {
  std::ostringstream errors;
  EXPECT_EQ(loadSnapshot(path_, kOrigin, errors), StorageMap{});
  EXPECT_EQ(errors.str(), "");
}

TEST_F(SnapshotFile, AFileThatIsNoSnapshotIsSetAsideWithOneLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
    bool folder = false;  // a folder in the file's place
  };
  // The two sizes pin the limit as inclusive: kMaxFileBytes spaces get as far as the parser and
  // fail as JSON, one more byte is refused for its size.
  const std::vector<Case> cases{
      {"corrupt", "{\"origin\":", "not JSON"},
      {"another origin's", snapshotText("https://other.test", {{"k", "v"}}),
       "saved for another origin"},
      {"exactly the largest size, read", std::string(kMaxFileBytes, ' '), "not JSON"},
      {"oversized", std::string(kMaxFileBytes + 1, ' '), "larger than the storage quota"},
      {"a folder", "", "not a regular file", /*folder=*/true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.folder)
      fs::create_directories(path_);
    else
      put(c.text);
    std::ostringstream errors;
    EXPECT_EQ(loadSnapshot(path_, kOrigin, errors), StorageMap{});
    const std::string line = errors.str();
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(path_));
    const auto names = namesBeside();
    // path_ is gone by now, so the one name left must be the entry set aside.
    ASSERT_EQ(names.size(), 1u);
    const fs::path aside = fs::path(path_).parent_path() / names[0];
    EXPECT_NE(line.find(aside.string()), std::string::npos) << line;
    if (c.folder) {
      EXPECT_TRUE(fs::is_directory(aside));
    } else {
      std::ifstream in(aside, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
    }
    // Leaves the folder empty, so that the next case finds exactly one name again. The planted
    // folder goes too, as it has nothing in it.
    fs::remove(aside);
  }
}

TEST_F(SnapshotFile, AWriteThatCannotBeMadeLeavesTheOldFile) {
  ASSERT_TRUE(writeSnapshot(path_, snapshotText(kOrigin, {{"token", "t"}})));
  // A folder where the new file would go: it cannot be created.
  fs::create_directory(path_ + ".new");
  const auto written = writeSnapshot(path_, snapshotText(kOrigin, {{"token", "t2"}}));
  ASSERT_FALSE(written);
  // rfind from position 0 matches only at the start, which leaves the reason after the colon open.
  EXPECT_EQ(written.error().rfind("cannot create " + path_ + ".new: ", 0), 0u) << written.error();
  std::ostringstream errors;
  EXPECT_EQ(loadSnapshot(path_, kOrigin, errors), (StorageMap{{"token", "t"}}));
}

}  // namespace
}  // namespace mirvolt::core::storage
