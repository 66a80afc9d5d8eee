/*
 * Registers the catalog document type with the desktop by writing a shared-mime-info package and a
 * .desktop entry under the given data folder, and removes them again. Both register and unregister
 * finish by running the cache-update tools through the injected ToolRunner; the real runner
 * searches PATH and runs a tool only when it finds it. Paths are taken as wide strings and turned
 * into OS names through the platform's codepage encoder.
 */
#include "App/ShellRegistration.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "libfqx/codec/fqx_child_process.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"

namespace hdx {

namespace {

constexpr int kToolDeadlineMs = 10000;

bool WriteText(const std::wstring& path, const std::string& text) {
  std::error_code ec;
  // The folders are created first because the atomic save does not create them; a failure here
  // ends the write without touching any file.
  std::filesystem::create_directories(std::filesystem::path(platform::EncodeOsName(path)).parent_path(), ec);
  if (ec) return false;
  // The write counts as done only when every byte is written; a short write returns false.
  return platform::SaveFileAtomically(path, [&](platform::PosixFile& file) { return file.Write(text.data(), text.size()) == static_cast<int64_t>(text.size()); });
}

void RefreshCaches(const std::wstring& dataHome, const ToolRunner& run) {
  // With an empty runner the files still change, but the caches are not refreshed.
  if (!run) return;
  const std::string data = platform::EncodeOsName(dataHome);
  run("update-mime-database", {data + "/mime"});
  run("update-desktop-database", {data + "/applications"});
}

// A desktop entry's Exec value: the program quoted, as the entry
// specification asks for paths with reserved characters.
std::string QuoteExec(const std::string& program) {
  std::string quoted = "\"";
  for (char c : program) {
    // Inside quotes a backslash goes before ", `, $ and \. For example /opt/a$b becomes
    // "/opt/a\$b".
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

ShellRegistrationPaths RegistrationPaths(const std::wstring& dataHome) {
  ShellRegistrationPaths paths;
  // A relative or empty data folder gives two empty paths, and callers check this before writing
  // or removing.
  if (dataHome.empty() || dataHome[0] != L'/') return paths;
  paths.mimePackage = dataHome + L"/mime/packages/harrowdex-hdxc.xml";
  paths.desktopEntry = dataHome + L"/applications/harrowdex.desktop";
  return paths;
}

std::string MimePackageText() {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"") +
         kHdxcMimeType +
         "\">\n"
         "    <comment>Harrowdex Files</comment>\n"
         "    <comment xml:lang=\"ja\">カタログデータ</comment>\n"
         "    <glob pattern=\"*.hdxc\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

std::string DesktopEntryText(const std::wstring& program) {
  // The Exec line passes the program the chosen file as %f. NoDisplay keeps the entry out of menus
  // while it still serves as the opener for the MIME type.
  return std::string(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Harrowdex\n"
             "Comment=カタログデータ\n"
             "Exec=") +
         QuoteExec(platform::EncodeOsName(program)) +
         " %f\n"
         "MimeType=" +
         kHdxcMimeType +
         ";\n"
         "Terminal=false\n"
         "NoDisplay=true\n";
}

bool RegisterDocumentType(const std::wstring& dataHome, const std::wstring& program, const ToolRunner& run) {
  const ShellRegistrationPaths paths = RegistrationPaths(dataHome);
  // The program must also be absolute, since the entry starts it by full path.
  if (paths.mimePackage.empty() || program.empty() || program[0] != L'/') return false;
  const bool written =
      WriteText(paths.mimePackage, MimePackageText()) && WriteText(paths.desktopEntry, DesktopEntryText(program));
  // The refresh runs even after a failed write, so a half-written registration is still picked up.
  RefreshCaches(dataHome, run);
  return written;
}

bool UnregisterDocumentType(const std::wstring& dataHome, const ToolRunner& run) {
  const ShellRegistrationPaths paths = RegistrationPaths(dataHome);
  if (paths.mimePackage.empty()) return false;
  std::error_code ec;
  bool gone = true;
  // A file that was already missing counts as gone. symlink_status checks the link itself, so a
  // dangling link that was left behind still counts as remaining.
  for (const std::wstring& path : {paths.mimePackage, paths.desktopEntry}) {
    const std::filesystem::path file(platform::EncodeOsName(path));
    std::filesystem::remove(file, ec);
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) gone = false;
  }
  RefreshCaches(dataHome, run);
  return gone;
}

void RunToolIfPresent(const std::string& name, const std::vector<std::string>& arguments) {
  const char* path = std::getenv("PATH");
  // With PATH unset the search falls back to /usr/bin and then /bin.
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // Using <= lets the last directory, the one after the final colon, be tried. An empty PATH
  // string gives a single empty entry, which is skipped.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    // Relative and empty PATH entries are skipped, so the tool is never looked up relative to the
    // current folder.
    if (!dir.empty() && dir[0] == '/') {
      const std::string program = dir + "/" + name;
      std::error_code ec;
      if (std::filesystem::is_regular_file(program, ec)) {
        // Only the first regular file found is run, with a 10-second deadline and a 64 KiB limit
        // passed along; its result is ignored and the search stops.
        fqx::RunChild(program, arguments, kToolDeadlineMs, 1 << 16);
        return;
      }
    }
    start = end + 1;
  }
}

}  // namespace hdx
