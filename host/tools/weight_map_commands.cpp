/*
 * Reads weight maps out of LWO and glTF files to list them, writes one as a weight table, or puts
 * a table into a copy of an LWO object. The constructor ties the command line's options to member
 * fields, and after parsing, run hands those fields to the command that was named. Each command
 * does its work inside guarded, so the code below it reports bad input by throwing InputError. For
 * a table, the file's bytes are recognised, parsed into a WeightSource, carried onto a target's
 * points if asked, then checked and written. Reports are printed as the work goes, so a failed
 * command may have printed part of one.
 */
#include "weight_map_commands.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "gltf_weights.h"
#include "strict_weight_table.h"
#include "tamrel_host/lwo_map_writer.h"
#include "tamrel_host/lwo_object.h"
#include "tamrel_host/text.h"
#include "tamrel_host/weight_table.h"
#include "tamrel_host/whole_file.h"
#include "weight_onto.h"
#include "weight_source.h"

namespace tamrel_host {

namespace {

// Writes the file whole or not at all.
void write_output_file(const std::string& path, const std::string& bytes) {
  std::string why;
  // Thrown rather than returned, so that guarded turns a failed write into the message and exit
  // code 1.
  if (!write_whole_file(path, bytes, &why)) throw InputError("cannot write " + path + ": " + why);
}

std::string range_text(const std::vector<float>& weights) {
  // On an empty vector minmax_element returns the end iterator twice, which must not be
  // dereferenced below.
  if (weights.empty()) return "no values";
  const auto [low, high] = std::minmax_element(weights.begin(), weights.end());
  return "values " + float_text(*low) + " to " + float_text(*high);
}

void list_lwo(const LwoObject& object, std::ostream& out) {
  out << object.path << ": " << object.form << " object, " << object.layers.size()
      << (object.layers.size() == 1 ? " layer\n" : " layers\n");
  for (const LwoLayer& layer : object.layers) {
    // An implicit layer is shown without a number, so the report does not offer one to pass to
    // --layer.
    out << (layer.implicit ? std::string("layer (none)") : "layer " + std::to_string(layer.number)) << " \""
        << escaped(layer.name) << "\": " << layer.point_count() << " points, " << layer.face_count()
        << " FACE polygons";
    for (const LwoPolygonCount& other : layer.other_polygons)
      out << ", " << other.count << ' ' << other.kind << " polygons (not drawn)";
    if (layer.parent) out << ", parent " << *layer.parent;
    if ((layer.flags & 1) != 0) out << ", hidden";
    out << '\n';
    for (const LwoWeightMap& map : layer.weight_maps) {
      // The map is sparse: map.points names only the points that have an entry, so a map with 3
      // entries on an 8-point layer shows "3 of 8 points", and the range covers those 3 weights,
      // not the 0 of the others.
      out << "  weight map \"" << escaped(map.name) << "\": " << map.points.size() << " of " << layer.point_count()
          << " points, " << range_text(map.weights);
      // Point maps and per-polygon maps are kept in separate lists and meet only by name, so this
      // search is what ties the two together.
      if (std::find(layer.corner_weight_maps.begin(), layer.corner_weight_maps.end(), map.name) !=
          layer.corner_weight_maps.end())
        out << ", overridden on some polygons by a per-polygon map of the same name";
      out << '\n';
    }
  }
}

std::string map_range(const GltfMap& map) {
  // Without a mapped vertex, low and high describe nothing, so no range is printed from them.
  if (map.mapped == 0) return "no values";
  return "values " + float_text(map.low) + " to " + float_text(map.high);
}

void list_gltf(const GltfWeights& file, std::ostream& out) {
  out << file.path << ": glTF, " << file.vertex_count() << " vertices in " << file.meshes
      << (file.meshes == 1 ? " mesh" : " meshes") << " (" << file.primitives
      << (file.primitives == 1 ? " primitive)" : " primitives)") << '\n';
  for (const std::string& warning : file.warnings) out << "warning: " << warning << '\n';
  for (size_t s = 0; s < file.skins.size(); ++s) {
    out << "skin " << s << " \"" << escaped(file.skins[s].name) << "\": " << file.skins[s].joints.size() << " joints\n";
    // Joints are listed in the skin's own order, each looked up among all the maps by node number.
    // A node used by two skins appears under both, and a joint without a map prints no line.
    for (const int node : file.skins[s].joints) {
      for (const GltfMap& map : file.maps) {
        if (map.joint && map.node == node)
          out << "  joint \"" << escaped(map.name) << "\" (node " << node << "): " << map.mapped << " of "
              << file.vertex_count() << " vertices weighted, " << map_range(map) << '\n';
      }
    }
  }
  // A second pass for the maps that belong to no joint, which the loop over the skins passes by.
  for (const GltfMap& map : file.maps) {
    if (!map.joint)
      out << "attribute \"" << escaped(map.name) << "\": " << map.mapped << " of " << file.vertex_count()
          << " vertices, " << map_range(map) << '\n';
  }
}

// The map `map` of an LWO object or a glTF file.
WeightSource read_weight_source(const std::string& path, const std::string& map, std::optional<int> layer) {
  const std::string bytes = read_input_file(path);
  // The contents decide the kind, not the file's extension.
  const std::string kind = weight_file_kind(bytes);
  if (kind == "lwo") {
    const LwoObject object = parse_lwo(path, bytes);
    // The parsed object has to live until the source is built; the WeightSource returned owns its
    // positions and weights and needs neither the object nor the bytes.
    return lwo_weight_source(object, lwo_layer(object, layer), map);
  }
  // Both glTF forms go through one reader, and the layer number is not used for them.
  if (kind == "glb" || kind == "gltf") return gltf_weight_source(read_gltf_weights(path, bytes), map);
  throw InputError(path + ": neither an LWO object nor a glTF file");
}

// The source's weights on the target's points, after the report of how each point was matched.
std::vector<float> onto_target(const WeightSource& source, const ToWtOptions& o, std::ostream& out) {
  OntoOptions options;
  options.tolerance = o.tolerance;
  options.missing = o.missing;
  // An empty o.merge, which is what stays when --merge is not given, becomes None. None does not
  // stop map_onto; the refusal comes further down, once the counts are known.
  options.merge = o.merge == "max" ? CopyMerge::Max : o.merge == "mean" ? CopyMerge::Mean : CopyMerge::None;
  const std::vector<double> target = target_positions(o.onto, o.onto_layer);
  const OntoResult r = map_onto(source.positions, source.weights, target, options);
  // The tolerance is shown as a distance and as the share it came from: a target of size 2 with
  // the default share 1e-06 gives a distance of 2e-06.
  out << "onto: " << o.onto << ", " << r.weights.size() << " points; size " << float_text(static_cast<float>(r.size))
      << ", tolerance " << float_text(static_cast<float>(r.tolerance)) << " ("
      << float_text(static_cast<float>(o.tolerance)) << " of the size)\n";
  // The next three lines split this same total by the number of copies: single, agreeing and
  // disagreeing add up to exact plus near.
  out << "matched: " << r.exact + r.near << " (exactly " << r.exact << ", within the tolerance " << r.near << ")\n";
  out << "  to one vertex: " << r.single << '\n';
  out << "  to copies that agree: " << r.agreeing << '\n';
  out << "  to copies that disagree: " << r.disagreeing;
  if (r.disagreeing > 0)
    out << ", widest spread " << float_text(r.widest_spread) << " at point " << r.widest_point
        << (options.merge == CopyMerge::None  ? ""
            : options.merge == CopyMerge::Max ? " (merged: max)"
                                              : " (merged: mean)");
  out << '\n';
  out << "unmatched: " << r.unmatched;
  if (r.unmatched > 0 && o.missing) out << " (written as " << float_text(*o.missing) << ")";
  out << '\n';
  // The refusals stand after the report so that the user sees the full counts first. This one is
  // needed because map_onto fills in the mean even under None: copies of 0.2 and 0.6 would
  // otherwise reach the table as 0.4 without anyone having chosen that.
  if (r.disagreeing > 0 && options.merge == CopyMerge::None)
    throw InputError("cannot map onto " + o.onto + ": at " + std::to_string(r.disagreeing) +
                     " points the source's copies disagree by more than " + float_text(kCopiesAgree) + " (widest " +
                     float_text(r.widest_spread) + " at point " + std::to_string(r.widest_point) +
                     "); --merge mean or --merge max merges them");
  // Without --missing, map_onto left 0 at these points, so returning here would pass off unmatched
  // points as weight 0. When both refusals apply, the disagreement is the one reported.
  if (r.unmatched > 0 && !o.missing)
    throw InputError("cannot map onto " + o.onto + ": " + std::to_string(r.unmatched) +
                     " points have no source vertex within the tolerance (the first: point " +
                     std::to_string(r.first_unmatched) + "); --missing 0 writes 0 for them");
  return r.weights;
}

// Runs `body`, turning what it throws into the command's report and exit code.
template <typename Body>
int guarded(const char* command, std::ostream& err, Body body) {
  // The body's own return value is the exit code on success. Only these two kinds of exception are
  // turned into a report; others pass on to the caller.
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
  // Checked before the output file is touched, so a name or weights that the table cannot hold
  // leave no file behind.
  if (const std::string problem = weight_table_problem(source.name, weights); !problem.empty())
    throw InputError("cannot write " + out_path + ": " + problem);
  for (const std::string& warning : source.warnings) out << "warning: " << warning << '\n';
  // Only a warning: the table is still written with the whole name. A name of exactly
  // kKeptTableName passes without one.
  if (source.name.size() > kKeptTableName)
    out << "warning: the name \"" << escaped(source.name) << "\" has " << source.name.size()
        << " characters; the plug-in keeps the first " << kKeptTableName << '\n';
  write_output_file(out_path, weight_table_text(source.name, weights));
  out << "written: " << out_path << " (" << weights.size() << " weights)\n";
}

}  // namespace

int maps_command(const std::string& path, std::ostream& out, std::ostream& err) {
  // The lambda may capture by reference because guarded runs it before returning.
  return guarded("maps", err, [&] {
    const std::string bytes = read_input_file(path);
    const std::string kind = weight_file_kind(bytes);
    if (kind == "lwo") {
      list_lwo(parse_lwo(path, bytes), out);
    } else if (kind == "glb" || kind == "gltf") {
      list_gltf(read_gltf_weights(path, bytes), out);
    } else {
      throw InputError(path + ": neither an LWO object nor a glTF file");
    }
    return 0;
  });
}

int to_wt_command(const ToWtOptions& o, std::ostream& out, std::ostream& err) {
  return guarded("to-wt", err, [&] {
    const WeightSource source = read_weight_source(o.file, o.map, o.layer);
    out << "to-wt: " << source.label << '\n';
    // With 8 vertices of which 3 have no entry, this prints 8, mapped 5 and 3 written as 0.
    out << source.elements << ": " << source.vertex_count() << ", mapped: " << source.vertex_count() - source.unmapped
        << ", without an entry (written as 0): " << source.unmapped << '\n';
    // When no vertex has an entry, the source has no range to show, so the line is left out.
    if (source.unmapped < source.vertex_count())
      out << "values: " << float_text(source.low) << " to " << float_text(source.high) << '\n';
    // Without --onto the table keeps the source's own vertex order and count; with it, both are
    // the target's.
    if (o.onto.empty()) {
      write_table(source, source.weights, o.out, out);
    } else {
      // onto_target runs as an argument, so its report and its refusals come before write_table
      // checks or writes anything.
      write_table(source, onto_target(source, o, out), o.out, out);
    }
    return 0;
  });
}

int into_lwo_command(const IntoLwoOptions& o, std::ostream& out, std::ostream& err) {
  return guarded("into-lwo", err, [&] {
    const std::string bytes = read_input_file(o.target);
    if (weight_file_kind(bytes) != "lwo") throw InputError(o.target + ": not an LWO object");
    const LwoObject object = parse_lwo(o.target, bytes, LwoKeep::Structure);
    const LwoLayer& layer = lwo_layer(object, o.layer);
    StrictWeightTable table = read_strict_weight_table(o.table);
    // The table's weights are moved away here and must not be read afterwards. Nothing is on disk
    // yet; the result only feeds the report and the write below.
    const LwoMapWrite result = write_lwo_weight_map(bytes, object, layer, o.map, std::move(table.weights));
    out << "into-lwo: weight map \"" << escaped(o.map) << "\" of " << layer.label() << " in " << o.target << ", "
        << (result.replaced ? "replaced in its place" : "added") << " at byte " << result.chunk_offset << '\n';
    out << "entries: " << result.entries << " of " << layer.point_count()
        << " points; without an entry: " << result.left_out << " (no entry before, weight 0)\n";
    // The per-polygon map is not changed by this command, so the user is told that the new weights
    // will not show everywhere.
    if (std::find(layer.corner_weight_maps.begin(), layer.corner_weight_maps.end(), o.map) !=
        layer.corner_weight_maps.end())
      out << "warning: a per-polygon map of the same name still overrides this map on some polygons\n";
    std::string why;
    // The result goes together with the original bytes it was made from, so these must stay
    // unchanged up to this call. The lines above are already printed if it fails; only the
    // "written" line confirms the file.
    if (!write_lwo_file(o.out, bytes, result, &why)) throw InputError("cannot write " + o.out + ": " + why);
    out << "written: " << o.out << " (" << result.file_size(bytes) << " bytes)\n";
    return 0;
  });
}

// CLI11 keeps references to the fields given to add_option and fills them while parsing. This
// object must therefore stay at the same address until the command line has been read, and not be
// copied or moved before that.
WeightMapCommands::WeightMapCommands(CLI::App& app) {
  const auto layer_option = [](CLI::App* command, std::optional<int>* layer, const char* what) {
    // The optional stays empty when the option is absent, which is how layer 0 is told apart from
    // no layer given.
    command->add_option("--layer", *layer, what)->check(CLI::Range(0, 0xFFFF))->option_text("N");
  };
  maps_ = app.add_subcommand("maps", "lists the weight maps of an LWO object, each layer's with its points");
  maps_->add_option("FILE", maps_file_, "the object")->required()->type_name("");

  to_wt_ = app.add_subcommand("to-wt", "writes one weight map of an LWO object or a glTF file as a weight table");
  ToWtOptions& t = to_wt_options_;
  to_wt_->add_option("FILE", t.file, "the LWO object or the glTF file")->required()->type_name("");
  to_wt_->add_option("MAP", t.map, "the map's name, as maps lists it")->required()->type_name("");
  to_wt_->add_option("OUT", t.out, "the table to write (OUT.wt)")->required()->type_name("");
  layer_option(to_wt_, &t.layer, "the LWO layer's number (without it, the object's only layer)");
  to_wt_->add_option("--onto", t.onto, "one weight a point of this LWO object or OBJ mesh, matched by position")
      ->option_text("TARGET");
  to_wt_->add_option("--onto-layer", t.onto_layer, "the layer of an LWO target")
      ->check(CLI::Range(0, 0xFFFF))
      ->option_text("N");
  // A share of 0 accepts only points at exactly the same position; 1 allows a distance as long as
  // the diagonal of the target's bounding box.
  to_wt_->add_option("--tolerance", t.tolerance, "how far a match may be, as a share of the target's size (1e-06)")
      ->check(CLI::Range(0.0, 1.0))
      ->option_text("T");
  // Kept as an optional because 0 is a valid weight here: giving 0 accepts unmatched points,
  // giving nothing makes them a failure.
  to_wt_->add_option("--missing", t.missing, "the weight of a target point no vertex matches (else a failure)")
      ->option_text("W");
  to_wt_->add_option("--merge", t.merge, "how copies of a point that disagree are merged (else a failure)")
      ->check(CLI::IsMember({"mean", "max"}))
      ->option_text("mean|max");

  into_lwo_ = app.add_subcommand("into-lwo", "writes a weight table into a copy of an LWO object as its map MAP");
  into_lwo_->add_option("TARGET", into_lwo_options_.target, "the object (TARGET.lwo)")->required()->type_name("");
  into_lwo_->add_option("TABLE", into_lwo_options_.table, "the weight table (TABLE.wt)")->required()->type_name("");
  into_lwo_->add_option("MAP", into_lwo_options_.map, "the weight map's name")->required()->type_name("");
  into_lwo_->add_option("OUT", into_lwo_options_.out, "the copy to write (OUT.lwo)")->required()->type_name("");
  layer_option(into_lwo_, &into_lwo_options_.layer, "the layer's number (without it, the object's only layer)");
}

// Call it after parsing, since parsed() is what selects the command. If more than one was named,
// the first in this order runs; nullopt leaves the caller free to handle its own commands.
std::optional<int> WeightMapCommands::run(std::ostream& out, std::ostream& err) const {
  if (maps_->parsed()) return maps_command(maps_file_, out, err);
  if (to_wt_->parsed()) return to_wt_command(to_wt_options_, out, err);
  if (into_lwo_->parsed()) return into_lwo_command(into_lwo_options_, out, err);
  return std::nullopt;
}

}  // namespace tamrel_host
