#include "weight_map_commands.h"

#include <algorithm>
#include <optional>

#include "strict_weight_table.h"
#include "tamrel_host/lwo_map_writer.h"
#include "tamrel_host/lwo_object.h"
#include "tamrel_host/text.h"
#include "tamrel_host/weight_table.h"
#include "tamrel_host/whole_file.h"
#include "weight_source.h"

namespace tamrel_host {

namespace {

// Writes the file whole or not at all.
void write_output_file(const std::string& path, const std::string& bytes) {
  std::string why;
  if (!write_whole_file(path, bytes, &why)) throw InputError("cannot write " + path + ": " + why);
}

std::string range_text(const std::vector<float>& weights) {
  if (weights.empty()) return "no values";
  const auto [low, high] = std::minmax_element(weights.begin(), weights.end());
  return "values " + float_text(*low) + " to " + float_text(*high);
}

void list_lwo(const LwoObject& object, std::ostream& out) {
  out << object.path << ": " << object.form << " object, " << object.layers.size()
      << (object.layers.size() == 1 ? " layer\n" : " layers\n");
  for (const LwoLayer& layer : object.layers) {
    out << (layer.implicit ? std::string("layer (none)") : "layer " + std::to_string(layer.number)) << " \""
        << escaped(layer.name) << "\": " << layer.point_count() << " points, " << layer.face_count()
        << " FACE polygons";
    for (const LwoPolygonCount& other : layer.other_polygons)
      out << ", " << other.count << ' ' << other.kind << " polygons (not drawn)";
    if (layer.parent) out << ", parent " << *layer.parent;
    if ((layer.flags & 1) != 0) out << ", hidden";
    out << '\n';
    for (const LwoWeightMap& map : layer.weight_maps) {
      out << "  weight map \"" << escaped(map.name) << "\": " << map.points.size() << " of " << layer.point_count()
          << " points, " << range_text(map.weights);
      if (std::find(layer.corner_weight_maps.begin(), layer.corner_weight_maps.end(), map.name) !=
          layer.corner_weight_maps.end())
        out << ", overridden on some polygons by a per-polygon map of the same name";
      out << '\n';
    }
  }
}

// Runs `body`, turning what it throws into the command's report and exit code.
template <typename Body>
int guarded(const char* command, std::ostream& err, Body body) {
  try {
    return body();
  } catch (const InputError& e) {
    err << "tamrel-host " << command << ": " << e.what() << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    err << "tamrel-host " << command << ": not enough memory\n";
    return 1;
  }
}

void write_table(const WeightSource& source, const std::vector<float>& weights, const std::string& out_path,
                 std::ostream& out) {
  if (const std::string problem = weight_table_problem(source.name, weights); !problem.empty())
    throw InputError("cannot write " + out_path + ": " + problem);
  for (const std::string& warning : source.warnings) out << "warning: " << warning << '\n';
  if (source.name.size() > kKeptTableName)
    out << "warning: the name \"" << escaped(source.name) << "\" has " << source.name.size()
        << " characters; the plug-in keeps the first " << kKeptTableName << '\n';
  write_output_file(out_path, weight_table_text(source.name, weights));
  out << "written: " << out_path << " (" << weights.size() << " weights)\n";
}

}  // namespace

int maps_command(const std::string& path, std::ostream& out, std::ostream& err) {
  return guarded("maps", err, [&] {
    const std::string bytes = read_input_file(path);
    if (weight_file_kind(bytes) != "lwo") throw InputError(path + ": not an LWO object");
    list_lwo(parse_lwo(path, bytes), out);
    return 0;
  });
}

int to_wt_command(const ToWtOptions& o, std::ostream& out, std::ostream& err) {
  return guarded("to-wt", err, [&] {
    const std::string bytes = read_input_file(o.file);
    if (weight_file_kind(bytes) != "lwo") throw InputError(o.file + ": not an LWO object");
    const LwoObject object = parse_lwo(o.file, bytes);
    const WeightSource source = lwo_weight_source(object, lwo_layer(object, o.layer), o.map);
    out << "to-wt: " << source.label << '\n';
    out << "points: " << source.vertex_count() << ", mapped: " << source.vertex_count() - source.unmapped
        << ", without an entry (written as 0): " << source.unmapped << '\n';
    out << range_text(source.weights) << '\n';
    write_table(source, source.weights, o.out, out);
    return 0;
  });
}

int into_lwo_command(const IntoLwoOptions& o, std::ostream& out, std::ostream& err) {
  return guarded("into-lwo", err, [&] {
    const std::string bytes = read_input_file(o.target);
    if (weight_file_kind(bytes) != "lwo") throw InputError(o.target + ": not an LWO object");
    const LwoObject object = parse_lwo(o.target, bytes);
    const LwoLayer& layer = lwo_layer(object, o.layer);
    const StrictWeightTable table = read_strict_weight_table(o.table);
    const LwoMapWrite result = write_lwo_weight_map(bytes, object, layer, o.map, table.weights);
    out << "into-lwo: weight map \"" << escaped(o.map) << "\" of " << layer.label() << " in " << o.target << ", "
        << (result.replaced ? "replaced in its place" : "added") << " at byte " << result.chunk_offset << '\n';
    out << "entries: " << result.entries << " of " << layer.point_count()
        << " points; without an entry: " << result.left_out << " (no entry before, weight 0)\n";
    if (std::find(layer.corner_weight_maps.begin(), layer.corner_weight_maps.end(), o.map) !=
        layer.corner_weight_maps.end())
      out << "warning: a per-polygon map of the same name still overrides this map on some polygons\n";
    write_output_file(o.out, result.bytes);
    out << "written: " << o.out << " (" << result.bytes.size() << " bytes)\n";
    return 0;
  });
}

WeightMapCommands::WeightMapCommands(CLI::App& app) {
  const auto layer_option = [](CLI::App* command, std::optional<int>* layer, const char* what) {
    command->add_option("--layer", *layer, what)->check(CLI::Range(0, 0xFFFF))->option_text("N");
  };
  maps_ = app.add_subcommand("maps", "lists the weight maps of an LWO object, each layer's with its points");
  maps_->add_option("FILE", maps_file_, "the object")->required()->type_name("");

  to_wt_ = app.add_subcommand("to-wt", "writes one weight map of an LWO object as a weight table");
  to_wt_->add_option("FILE", to_wt_options_.file, "the object")->required()->type_name("");
  to_wt_->add_option("MAP", to_wt_options_.map, "the map's name, as maps lists it")->required()->type_name("");
  to_wt_->add_option("OUT", to_wt_options_.out, "the table to write (OUT.wt)")->required()->type_name("");
  layer_option(to_wt_, &to_wt_options_.layer, "the layer's number (without it, the object's only layer)");

  into_lwo_ = app.add_subcommand("into-lwo", "writes a weight table into a copy of an LWO object as its map MAP");
  into_lwo_->add_option("TARGET", into_lwo_options_.target, "the object (TARGET.lwo)")->required()->type_name("");
  into_lwo_->add_option("TABLE", into_lwo_options_.table, "the weight table (TABLE.wt)")->required()->type_name("");
  into_lwo_->add_option("MAP", into_lwo_options_.map, "the weight map's name")->required()->type_name("");
  into_lwo_->add_option("OUT", into_lwo_options_.out, "the copy to write (OUT.lwo)")->required()->type_name("");
  layer_option(into_lwo_, &into_lwo_options_.layer, "the layer's number (without it, the object's only layer)");
}

std::optional<int> WeightMapCommands::run(std::ostream& out, std::ostream& err) const {
  if (maps_->parsed()) return maps_command(maps_file_, out, err);
  if (to_wt_->parsed()) return to_wt_command(to_wt_options_, out, err);
  if (into_lwo_->parsed()) return into_lwo_command(into_lwo_options_, out, err);
  return std::nullopt;
}

}  // namespace tamrel_host
