// File names the generator writes into the code or saves the code under. Paths use "/".
#include "codegen/code_generator.h"


namespace {

// Where the file name starts: after the last "/".
std::size_t FileNameStart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// The last "." of the file name itself; a "." in a directory name is no extension.
std::size_t ExtensionDot(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  return dot != std::string::npos && dot >= FileNameStart(path) ? dot : std::string::npos;
}

}  // namespace

std::string MapName(const std::string& path) {
  const std::size_t start = FileNameStart(path), dot = ExtensionDot(path);
  return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

// The root "/" of an absolute path counts as its first level, as a drive does elsewhere, so
// "/web/img/pic.bmp" loses "/", "web/" and "img/" for a strip count of 3. An empty directory
// name ("//") ends the stripping like a missing separator does.
std::string StripImagePath(const std::string& path, std::int32_t& strip) {
  std::string p = path;
  for (std::int32_t done = 0; done < strip; ++done) {
    const std::size_t slash = p.find('/');
    const bool isRoot = done == 0 && slash == 0;
    if (slash == std::string::npos || (slash == 0 && !isRoot)) {
      strip = done;
      break;
    }
    p.erase(0, slash + 1);
  }
  return p;
}

std::string WithExtension(const std::string& name, const std::string& ext) {
  if (name.empty()) return name;
  const std::size_t dot = ExtensionDot(name);
  if (dot == std::string::npos) return name + "." + ext;
  return name.substr(0, dot + 1) + ext;
}

std::string CodeGenerator::ImageSourceText(const std::string& imagePath) {
  return StripImagePath(imagePath, PathStrip);
}

void CodeGenerator::ResetFileName(const std::string& imagePath) {
  OutputFileName = imagePath;
  SetExtension();
}

void CodeGenerator::SetExtension() { OutputFileName = WithExtension(OutputFileName, SvgMode ? "svg" : "htm"); }
