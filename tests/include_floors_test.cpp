// The files of the stand-in host and of the plug-in stand in floors: a file includes only what
// stands below it. A circle of includes (a file's header and source count as one) would let a
// change at either end reach back to itself; and inside the host only the facade (host.cpp)
// includes the facade's header, which stands above every model.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What each part of the tree includes of its own, a header and its source taken as one part
// named by the file's stem; the files of `grouped` folders are one part named by the folder.
struct Includes {
  std::map<std::string, std::set<std::string>> of_part;
  std::map<std::string, std::vector<std::string>> files_including;  // by the path included
};

Includes includes_under(const std::vector<fs::path>& roots, const std::set<std::string>& grouped) {
  static const std::regex include(R"(^#include "([^"]+)\")");
  Includes found;
  for (const fs::path& root : roots) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
      const fs::path& path = entry.path();
      if (path.extension() != ".h" && path.extension() != ".cpp") continue;
      const std::string folder = path.parent_path().filename().string();
      const std::string part = grouped.count(folder) != 0 ? folder : path.stem().string();
      std::ifstream file(path);
      std::string line;
      std::smatch match;
      while (std::getline(file, line)) {
        if (!std::regex_search(line, match, include)) continue;
        const std::string included = match[1];
        found.files_including[included].push_back(fs::relative(path, root.parent_path()).generic_string());
        const std::string stem = fs::path(included).stem().string();
        if (stem != part && fs::path(included).extension() == ".h") found.of_part[part].insert(stem);
      }
    }
  }
  return found;
}

// A circle of parts, as "a -> b -> a", or empty when there is none.
std::string circle_in(const std::map<std::string, std::set<std::string>>& edges) {
  std::map<std::string, int> state;  // 1 while on the path, 2 when done
  std::vector<std::string> path;
  std::string circle;
  std::function<bool(const std::string&)> visit = [&](const std::string& part) {
    state[part] = 1;
    path.push_back(part);
    const auto out = edges.find(part);
    if (out != edges.end()) {
      for (const std::string& next : out->second) {
        if (state[next] == 1) {
          for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at) circle += *at + " -> ";
          circle += next;
          return true;
        }
        if (state[next] == 0 && visit(next)) return true;
      }
    }
    path.pop_back();
    state[part] = 2;
    return false;
  };
  for (const auto& part : edges) {
    if (state[part.first] == 0 && visit(part.first)) return circle;
  }
  return {};
}

TEST(IncludeFloorsTest, NoPartOfTheHostOrThePluginStandsOnItself) {
#if defined(_WIN32)
  GTEST_SKIP() << "the tree's layout is the same in every build: checked by the native one";
#endif
  const fs::path tree = TAMREL_SOURCE_DIR;
  const Includes host = includes_under({tree / "host" / "include", tree / "host" / "src"}, {"functions"});
  const Includes plugin = includes_under({tree / "src"}, {});
  for (const Includes* found : {&host, &plugin}) {
    EXPECT_FALSE(found->of_part.empty()) << "nothing read under " << tree;
    EXPECT_EQ(circle_in(found->of_part), "");
  }
  std::vector<std::string> facade_users;
  for (const std::string& file : host.files_including.count("tamrel_host/host.h") != 0
                                     ? host.files_including.at("tamrel_host/host.h")
                                     : std::vector<std::string>{}) {
    if (file.rfind("src/", 0) == 0) facade_users.push_back(file);
  }
  EXPECT_EQ(facade_users, std::vector<std::string>{"src/host.cpp"});
}

}  // namespace
