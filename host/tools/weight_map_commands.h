// tamrel-host's commands for weight maps in object files: `maps` lists them, `to-wt` writes one
// as a weight table, `into-lwo` writes a table back into a copy of an LWO object.
#ifndef TAMREL_HOST_TOOLS_WEIGHT_MAP_COMMANDS_H
#define TAMREL_HOST_TOOLS_WEIGHT_MAP_COMMANDS_H

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>

namespace tamrel_host {

struct ToWtOptions {
  std::string file, map, out;
  std::optional<int> layer;  // of an LWO source
  // --onto: the table follows the points of this LWO layer or OBJ mesh instead.
  std::string onto;
  std::optional<int> onto_layer;
  double tolerance = 1e-6;
  std::optional<float> missing;
  std::string merge;  // "", "mean" or "max"
};

struct IntoLwoOptions {
  std::string target, table, map, out;
  std::optional<int> layer;
};

// Each writes its report to `out` and what went wrong to `err`. 0 on success, 1 for a file that
// cannot be read or written (nothing is written then).
int maps_command(const std::string& path, std::ostream& out, std::ostream& err);
int to_wt_command(const ToWtOptions& options, std::ostream& out, std::ostream& err);
int into_lwo_command(const IntoLwoOptions& options, std::ostream& out, std::ostream& err);

// The three commands as subcommands of a program's command line, with what they read.
class WeightMapCommands {
 public:
  explicit WeightMapCommands(CLI::App& app);
  // After the command line was read: the exit code of the command it named, or none.
  std::optional<int> run(std::ostream& out, std::ostream& err) const;

 private:
  CLI::App* maps_ = nullptr;
  CLI::App* to_wt_ = nullptr;
  CLI::App* into_lwo_ = nullptr;
  std::string maps_file_;
  ToWtOptions to_wt_options_;
  IntoLwoOptions into_lwo_options_;
};

}  // namespace tamrel_host

#endif
