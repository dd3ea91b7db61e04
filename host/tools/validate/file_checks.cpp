// The checks of the plug-in file itself, read from its bytes: what the host's loader sees.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "check.h"
#include "library_file.h"
#include "system_path.h"
#include "tamrel_host/file_version.h"

namespace tamrel_validate {

namespace {

// Kept in byte order, because the exports check sorts the file's names and compares the two lists
// element by element; a name added out of order would make that check fail.
const std::vector<std::string>& expected_exports() {
  static const std::vector<std::string> names = {"messiahAPI", "messiahEntry", "messiahExit"};
  return names;
}

// DLLs present on every Windows installation the plug-in supports.
const char* const kSystemDlls[] = {"kernel32.dll", "msvcrt.dll",  "comdlg32.dll", "user32.dll",   "gdi32.dll",
                                   "advapi32.dll", "shell32.dll", "ole32.dll",    "oleaut32.dll", "comctl32.dll"};

// Goes through unsigned char because std::tolower is undefined for the negative values a plain
// char can hold.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : ", ") + w;
  return s.empty() ? "none" : s;
}

// The file under test; false after a failed expectation when it cannot be read.
bool read(CaseRun& run, LibraryFile* file) {
  std::string error;
  return run.expect(read_library_file(run.settings.plugin, file, &error), error);
}

// A file of unknown format fails the first expectation and matches neither branch, so it is
// reported once. For a known format the `library` flag then has to hold as well, so that a program
// in the right format is still refused.
void format(CaseRun& run) {
  LibraryFile f;
  if (!read(run, &f)) return;
  run.note(f.description);
  run.expect(f.format != LibraryFile::Format::Unknown, "the file is " + f.description);
  if (f.format == LibraryFile::Format::Pe) {
    run.expect(f.library, "a PE32 i386 DLL is expected, the file is a " + f.description);
  } else if (f.format == LibraryFile::Format::Elf) {
    run.expect(f.library, "an ELF shared object is expected, the file is an " + f.description);
  }
}

void exports(CaseRun& run) {
  LibraryFile f;
  if (!read(run, &f)) return;
  // Sorted in a copy: the comparison must not depend on the order in the file, while the note and
  // the message show the names in the file's own order.
  std::vector<std::string> names = f.exports;
  std::sort(names.begin(), names.end());
  run.note("exports: " + joined(f.exports));
  run.expect(names == expected_exports(),
             "the exports are " + joined(f.exports) + ", not exactly " + joined(expected_exports()));
  // An export by ordinal takes a slot in the address table but has no name, so the comparison
  // above cannot see it: three right names with four entries pass there and fail here.
  if (f.format == LibraryFile::Format::Pe) {
    run.expect(f.export_entries == expected_exports().size(), "the export address table has " +
                                                                  std::to_string(f.export_entries) +
                                                                  " entries, not 3 " + "(an export by ordinal only)");
  }
}

// The two formats are judged by different rules. An ELF file needs the dialog function among its
// undefined symbols and is done; a PE file needs an import table, nothing in it from outside the
// system list, and the dialog function under comdlg32.dll.
void imports(CaseRun& run) {
  LibraryFile f;
  if (!read(run, &f)) return;
  std::vector<std::string> names;
  for (const ImportedLibrary& lib : f.imports) names.push_back(lib.name);
  run.note("imports: " + joined(names));
  if (f.format == LibraryFile::Format::Elf) {
    // The dialog is the loading process's: the library leaves it undefined.
    const bool left = std::find(f.undefined.begin(), f.undefined.end(), "GetOpenFileNameA") != f.undefined.end();
    run.expect(left, "GetOpenFileNameA is not left undefined for the loading process");
    return;
  }
  run.expect(!f.imports.empty(), "no import table");
  bool dialog = false;
  for (const ImportedLibrary& lib : f.imports) {
    // Windows takes DLL names without regard to case and the list above is in lower case, so
    // "KERNEL32.dll" has to become "kernel32.dll" before the search.
    const std::string name = lower(lib.name);
    run.expect(std::find(std::begin(kSystemDlls), std::end(kSystemDlls), name) != std::end(kSystemDlls),
               "imports " + lib.name + ", which does not come with Windows");
    if (name == "comdlg32.dll")
      dialog = std::find(lib.functions.begin(), lib.functions.end(), "GetOpenFileNameA") != lib.functions.end();
  }
  run.expect(dialog, "GetOpenFileNameA is not imported from comdlg32.dll");
}

void version_resource(CaseRun& run) {
  LibraryFile f;
  if (!read(run, &f)) return;
  if (f.format != LibraryFile::Format::Pe) {
    run.skip("only a Windows DLL carries a version resource");
    return;
  }
  std::ifstream in(run.settings.plugin, std::ios::binary);
  // The parentheses around the first argument are needed: without them this line would declare a
  // function named `bytes`.
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<tamrel_host::FileVersion> version = tamrel_host::pe_file_version(bytes);
  // Leaves here when there is no version, since the lines below dereference the optional.
  if (!run.expect(version.has_value(), "the DLL carries no version resource")) return;
  const std::string text = tamrel_host::version_text(*version);
  run.note("version " + text + " (this validator: " TAMREL_VALIDATOR_VERSION ")");
  // The macro has to be a string literal, as the messages join it to their text by placing the two
  // side by side.
  run.expect(text == TAMREL_VALIDATOR_VERSION,
             "the version resource says " + text + ", this release is " TAMREL_VALIDATOR_VERSION);
}

// An empty library linked by the same toolchain with the same flags, where the build left one.
std::optional<std::string> baseline_beside(const std::string& plugin, LibraryFile::Format format) {
  // The first candidate that is a regular file wins, so for a DLL one directly beside the plug-in
  // goes before one in product/. Any format other than PE looks for the .so.
  const std::filesystem::path dir = std::filesystem::path(plugin).parent_path();
  const std::vector<std::filesystem::path> candidates =
      format == LibraryFile::Format::Pe
          ? std::vector<std::filesystem::path>{dir / "tamrel_baseline.dll", dir / "product" / "tamrel_baseline.dll"}
          : std::vector<std::filesystem::path>{dir / "tamrel_baseline.so"};
  for (const auto& candidate : candidates) {
    // The overload with an error code gives false for a path that cannot be examined, where the
    // other one would throw and end the search.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(candidate, ignored)) return system_path(candidate);
  }
  return std::nullopt;
}

// The counts must be equal, not merely no higher: 3 against 2 fails, and so does 1 against 2.
void compare(CaseRun& run, const char* what, uint32_t ours, uint32_t theirs) {
  run.note(std::string(what) + ": " + std::to_string(ours) + " (empty library: " + std::to_string(theirs) + ")");
  run.expect(ours == theirs, std::string(what) + ": " + std::to_string(ours) + ", the empty library has " +
                                 std::to_string(theirs) + ": the plug-in runs code of its own when it is loaded");
}

// The toolchain's own start-up code can leave load-time entries in a library, so the counts are
// not held against zero but against those of an empty library built the same way. What differs is
// put down to the plug-in. Without such a library, or with an instrumented build, the check is
// skipped, since the difference would tell nothing about the plug-in's own code.
void no_code_at_load(CaseRun& run) {
  LibraryFile f;
  if (!read(run, &f)) return;
  const std::optional<std::string> baseline = baseline_beside(run.settings.plugin, f.format);
  if (!baseline) {
    run.skip(f.format == LibraryFile::Format::Pe
                 ? "no empty library of the same toolchain beside the plug-in (tamrel_baseline.dll)"
                 : "no empty library of the same toolchain beside the plug-in (tamrel_baseline.so)");
    return;
  }
  // rfind with position 0 can match at the start of the name only, which makes it a test for the
  // prefix.
  const bool instrumented = std::any_of(f.undefined.begin(), f.undefined.end(),
                                        [](const std::string& name) { return name.rfind("__asan_", 0) == 0; });
  if (instrumented) {
    run.skip("built with AddressSanitizer, which adds a constructor to every object file");
    return;
  }
  LibraryFile empty;
  std::string error;
  if (!run.expect(read_library_file(*baseline, &empty, &error), error)) return;
  run.note("against " + *baseline);
  if (f.format == LibraryFile::Format::Pe) {
    // The constructor count is optional, so both must be there before they are dereferenced. When
    // one is missing that is a failure, but the other two counts are still compared.
    if (run.expect(f.constructors && empty.constructors, "no constructor list found")) {
      compare(run, "constructors", *f.constructors, *empty.constructors);
    }
    compare(run, "load-time pointers of .CRT", f.crt_pointers, empty.crt_pointers);
    compare(run, "TLS callbacks", f.tls_callbacks, empty.tls_callbacks);
  } else {
    compare(run, ".init_array and .preinit_array entries", f.init_entries, empty.init_entries);
    // Whether there is such a function is compared, not its address, which may differ between two
    // libraries that are otherwise alike.
    run.expect(f.has_init_function == empty.has_init_function, "DT_INIT differs from the empty library's");
  }
}

}  // namespace

// The checks go into the table in this order. The null pointer before each function stands where a
// check with several cases gives the function that lists them.
void add_file_checks(std::vector<Check>* table) {
  table->push_back(
      {"library-format", "a PE32 i386 DLL, or an ELF shared object for the Linux build", Need::File, nullptr, format});
  table->push_back(
      {"exports", "exactly messiahAPI, messiahEntry and messiahExit, by name", Need::File, nullptr, exports});
  table->push_back({"imports", "only DLLs that come with Windows; the Linux build leaves the dialog to the process",
                    Need::File, nullptr, imports});
  table->push_back({"version-resource", "the DLL's version resource holds this release's version", Need::File, nullptr,
                    version_resource});
  table->push_back({"no-code-at-load",
                    "loading runs no code of the plug-in's own: load-time entries as an empty library's", Need::File,
                    nullptr, no_code_at_load});
}

}  // namespace tamrel_validate
