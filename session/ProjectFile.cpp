/*
 * Converts a session to the project file's JSON text and back. Writing builds a value tree for all
 * but the points, whose rows are spliced as text into the printed end of that tree. Reading parses
 * under limits set for this format, checks format and version, then runs the schema's parts, the
 * sets before the points that index them. It fills a fresh state that replaces the caller's only
 * after the last check, so a refused file changes nothing there. Writer and reader must agree on
 * each key, spelling and field order, so they change together.
 */
#include "ProjectFile.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Json.h"

namespace plotmeter {

namespace {

// The index is the six-bit value; the value function in Base64Decode has to lead each character
// back to the same index.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Keeps the slash, so that folder and name join by plain concatenation: "/a/b.png" gives "/a/". A
// path without a slash gives an empty folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Zeros pad the number to 16 lower-case digits, the only length and case ReadHash takes: 255
// becomes fnv1a64:00000000000000ff.
std::string HashText(std::uint64_t hash) {
  char text[32];
  std::snprintf(text, sizeof text, "fnv1a64:%016" PRIx64, hash);
  return text;
}

// On a bad digit hash is left half built, so it means something only when this returns true.
bool ReadHash(const std::string& text, std::uint64_t& hash) {
  constexpr std::string_view kPrefix = "fnv1a64:";
  // The length is fixed at 8 + 16 = 24 characters, so the loop below shifts in exactly 64 bits and
  // cannot overflow.
  if (text.size() != kPrefix.size() + 16 || text.compare(0, kPrefix.size(), kPrefix) != 0)
    return false;
  hash = 0;
  for (std::size_t i = kPrefix.size(); i < text.size(); ++i) {
    const char c = text[i];
    hash <<= 4;
    if (c >= '0' && c <= '9')
      hash |= static_cast<std::uint64_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      hash |= static_cast<std::uint64_t>(c - 'a' + 10);
    else
      return false;
  }
  return true;
}

// Schema::Position reads these same four keys. Add does not look for duplicates, which fixed and
// differing keys do not need.
JsonValue PositionValue(const CalibrationPointState& p) {
  JsonValue v = JsonValue::Object();
  v.Add("x", JsonValue::Double(p.position.x));
  v.Add("y", JsonValue::Double(p.position.y));
  v.Add("clientX", JsonValue::Int(p.client.x));
  v.Add("clientY", JsonValue::Int(p.client.y));
  return v;
}

// A point is an array of its fields, in this order: picture x and y, client x and y, client
// width and height, X and Y values, saved, and (with more than one data set) its set's index.
constexpr std::size_t kPointFields = 9;
// What to say of a field that fails. Points counts its fields from 1 and looks up field - 1, so
// this order must follow that of the row.
const char* const kPointFieldKinds[kPointFields + 1] = {
    "a finite number",   "a finite number", "an integer", "an integer",    "an integer from 0",
    "an integer from 0", "a number",        "a number",   "true or false", "a set's index"};

// The mask keeps the number to six digits, so that with the # and the closing zero it fills the
// eight bytes exactly: 255 gives #0000ff.
std::string ColourText(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

// Takes lower-case digits only, as ColourText writes them, so "#FF0000" is refused.
bool ReadColour(const std::string& text, std::uint32_t& rgb) {
  if (text.size() != 7 || text[0] != '#') return false;
  rgb = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    const char c = text[i];
    rgb <<= 4;
    if (c >= '0' && c <= '9')
      rgb |= static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      rgb |= static_cast<std::uint32_t>(c - 'a' + 10);
    else
      return false;
  }
  return true;
}

// Whether `sets` is what a new list holds, which the file leaves out.
bool DefaultSets(const std::vector<DataSet>& sets) {
  // A single set that differs from the default, by its name for example, is not left out, or the
  // change would be lost.
  return sets.empty() || (sets.size() == 1 && sets[0] == DefaultDataSet(0));
}

// The schema's checks: each names what is wrong in `m_reason` and returns false.
class Schema {
 public:
  std::string m_reason;

  // Keeps the first reason only. It carries no full stop, since ReadProjectText sets it between
  // "It is damaged: " and a stop of its own.
  bool Fail(std::string why) {
    if (m_reason.empty()) m_reason = std::move(why);
    return false;
  }

  // A value that is no object answers like an object without the key, so callers need no test of
  // their own. The pointer goes into the parsed tree and lives no longer than it.
  const JsonValue* Member(const JsonValue& object, const char* key, const char* where) {
    const JsonValue* v = object.IsObject() ? object.Find(key) : nullptr;
    if (!v) Fail(std::string(where) + " has no \"" + key + "\"");
    return v;
  }

  bool Object(const JsonValue& object, const char* key, const char* where, const JsonValue*& out) {
    out = Member(object, key, where);
    if (!out) return false;
    if (!out->IsObject()) return Fail(std::string(where) + "'s \"" + key + "\" is not an object");
    return true;
  }

  // Both lo and hi are allowed values. A number written with a fraction or exponent, such as 5.0,
  // fails in ReadInt. When this returns false, out may already hold the refused value.
  bool Int(const JsonValue& object, const char* key, const char* where, std::int64_t lo,
           std::int64_t hi, std::int64_t& out) {
    const JsonValue* v = Member(object, key, where);
    if (!v) return false;
    if (!v->ReadInt(out) || out < lo || out > hi)
      return Fail(std::string(where) + "'s \"" + key + "\" is not an integer from " +
                  std::to_string(lo) + " to " + std::to_string(hi));
    return true;
  }

  // The bounds come in as int, so a value that passes Int fits the cast.
  bool Int32(const JsonValue& object, const char* key, const char* where, int lo, int hi,
             int& out) {
    std::int64_t v = 0;
    if (!Int(object, key, where, lo, hi, v)) return false;
    out = static_cast<int>(v);
    return true;
  }

  // With finite false an infinity or NaN passes too, which the file holds as the strings "inf",
  // "-inf" and "nan".
  bool Double(const JsonValue& object, const char* key, const char* where, bool finite,
              double& out) {
    const JsonValue* v = Member(object, key, where);
    if (!v) return false;
    if (!v->ReadDouble(out) || (finite && !std::isfinite(out)))
      return Fail(std::string(where) + "'s \"" + key + "\" is not a" + (finite ? " finite" : "") +
                  " number");
    return true;
  }

  bool Bool(const JsonValue& object, const char* key, const char* where, bool& out) {
    const JsonValue* v = Member(object, key, where);
    if (!v) return false;
    if (!v->IsBool()) return Fail(std::string(where) + "'s \"" + key + "\" is not true or false");
    out = v->AsBool();
    return true;
  }

  bool String(const JsonValue& object, const char* key, const char* where, std::string& out) {
    const JsonValue* v = Member(object, key, where);
    if (!v) return false;
    if (!v->IsString()) return Fail(std::string(where) + "'s \"" + key + "\" is not a string");
    out = v->Text();
    return true;
  }

  // The key also names the object in the messages about its fields, as in: origin has no "x".
  bool Position(const JsonValue& calibration, const char* key, CalibrationPointState& out) {
    const JsonValue* p = nullptr;
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    return Object(calibration, key, "the calibration", p) &&
           Double(*p, "x", key, true, out.position.x) &&
           Double(*p, "y", key, true, out.position.y) &&
           Int32(*p, "clientX", key, kMin, kMax, out.client.x) &&
           Int32(*p, "clientY", key, kMin, kMax, out.client.y);
  }

  // Appends the turns in the file's order to out, which the fresh state of ReadProjectText hands
  // over empty.
  bool Rotations(const JsonValue& picture, std::vector<PictureRotation>& out) {
    const JsonValue* list = Member(picture, "rotations", "the picture");
    if (!list) return false;
    if (!list->IsArray()) return Fail("the picture's \"rotations\" is not an array");
    if (list->Items().size() > kMaxProjectRotations)
      return Fail("the picture has more than " + std::to_string(kMaxProjectRotations) +
                  " rotations");
    for (const JsonValue& item : list->Items()) {
      PictureRotation r;
      std::string direction;
      if (!item.IsObject()) return Fail("a rotation is not an object");
      if (!Double(item, "radians", "a rotation", true, r.radians) ||
          !String(item, "direction", "a rotation", direction))
        return false;
      // Only these two spellings count, so a misspelt one is refused instead of being read as
      // anticlockwise by the comparison below.
      if (direction != "clockwise" && direction != "anticlockwise")
        return Fail("a rotation's \"direction\" is neither \"clockwise\" nor \"anticlockwise\"");
      r.clockwise = direction == "clockwise";
      out.push_back(r);
    }
    return true;
  }

  // Reads what both kinds share, then branches on the kind; the members of the other kind are not
  // looked at.
  bool Picture(const JsonValue& root, const std::string& projectPath, PictureSource& out) {
    const JsonValue* p = nullptr;
    std::string kind;
    if (!Object(root, "picture", "the project", p) || !String(*p, "kind", "the picture", kind) ||
        !Int32(*p, "width", "the picture", 1, kMaxPictureSide, out.width) ||
        !Int32(*p, "height", "the picture", 1, kMaxPictureSide, out.height) ||
        !Rotations(*p, out.rotations))
      return false;
    if (kind == "pasted") {
      out.kind = PictureSource::Kind::Pasted;
      std::string text;
      if (!String(*p, "png", "the picture", text)) return false;
      // An empty text is valid base64 for no bytes, so emptiness is tested apart. Whether the
      // bytes form a picture is not looked at here.
      if (!Base64Decode(text, out.png) || out.png.empty())
        return Fail("the picture's \"png\" is not base64");
      return true;
    }
    if (kind != "file") return Fail("the picture's \"kind\" is neither \"file\" nor \"pasted\"");
    out.kind = PictureSource::Kind::File;
    std::string path, hash;
    std::int64_t bytes = 0;
    // pathBytes counts only where path is absent. With neither of them, the message is about the
    // missing path.
    if (p->Find("pathBytes") && !p->Find("path")) {
      std::string text;
      if (!String(*p, "pathBytes", "the picture", text)) return false;
      if (!Base64Decode(text, path)) return Fail("the picture's \"pathBytes\" is not base64");
    } else if (!String(*p, "path", "the picture", path)) {
      return false;
    }
    if (!Int(*p, "bytes", "the picture", 0, std::numeric_limits<std::int64_t>::max(), bytes) ||
        !Int(*p, "modifiedNs", "the picture", std::numeric_limits<std::int64_t>::min(),
             std::numeric_limits<std::int64_t>::max(), out.modifiedNs) ||
        !String(*p, "hash", "the picture", hash))
      return false;
    // A zero byte can arrive through an escape in the string or through the base64 form, and a C
    // file call would take the name as ending there.
    if (path.empty() || path.find('\0') != std::string::npos)
      return Fail("the picture's \"path\" is not a file name");
    if (!ReadHash(hash, out.hash)) return Fail("the picture's \"hash\" is not fnv1a64:<16 hex>");
    // The range checked above starts at 0, so the cast to unsigned keeps the value.
    out.fileBytes = static_cast<std::uint64_t>(bytes);
    // Resolved against the place the project is read from now, so a picture stored by a relative
    // path is still found when it and the project have moved together.
    out.path = ResolvePicturePath(path, projectPath);
    // The resolution is asked for only beside a page, as ProjectText writes the two together or
    // not at all.
    if (p->Find("page")) {
      if (!Int32(*p, "page", "the picture", 1, std::numeric_limits<int>::max(), out.page) ||
          !Int32(*p, "dotsPerInch", "the picture", 1, 2400, out.dotsPerInch))
        return false;
    }
    return true;
  }

  bool Calibration(const JsonValue& root, CalibrationState& out) {
    const JsonValue* c = nullptr;
    constexpr int kMax = std::numeric_limits<int>::max();
    if (!Object(root, "calibration", "the project", c) ||
        !Int32(*c, "step", "the calibration", 1, 4, out.step) ||
        !Int32(*c, "clientWidth", "the calibration", 0, kMax, out.clientWidth) ||
        !Int32(*c, "clientHeight", "the calibration", 0, kMax, out.clientHeight))
      return false;
    // Step 1 needs no point, step 2 the origin, step 3 also xMax, and step 4 all three. A point
    // beyond the step is ignored even when the file has one, and ProjectText writes by the same
    // thresholds.
    if (out.step >= 2 && !Position(*c, "origin", out.origin)) return false;
    if (out.step >= 3 && !Position(*c, "xMax", out.xMax)) return false;
    if (out.step >= 4 && !Position(*c, "yMax", out.yMax)) return false;
    return true;
  }

  bool Axes(const JsonValue& root, AxesState& out) {
    const JsonValue* a = nullptr;
    if (!Object(root, "axes", "the project", a) ||
        !Double(*a, "xMin", "the axes", false, out.xMin) ||
        !Double(*a, "xMax", "the axes", false, out.xMax) ||
        !Double(*a, "yMin", "the axes", false, out.yMin) ||
        !Double(*a, "yMax", "the axes", false, out.yMax) ||
        !Bool(*a, "xLogarithmic", "the axes", out.logX) ||
        !Bool(*a, "yLogarithmic", "the axes", out.logY))
      return false;
    // Negated as a whole so that NaN, for which every comparison is false, is refused as well. An
    // infinity passes.
    if (out.logX && !(out.xMin > 0 && out.xMax > 0))
      return Fail("the logarithmic X axis has a value not greater than 0");
    if (out.logY && !(out.yMin > 0 && out.yMax > 0))
      return Fail("the logarithmic Y axis has a value not greater than 0");
    return true;
  }

  // The optional "sets": none reads as the first set alone (left empty).
  bool Sets(const JsonValue& root, std::vector<DataSet>& out) {
    const JsonValue* list = root.Find("sets");
    if (!list) return true;
    if (!list->IsArray()) return Fail("the project's \"sets\" is not an array");
    // A list that is present must hold at least one set; the default is expressed by leaving the
    // list out.
    if (list->Items().empty() || list->Items().size() > kMaxProjectSets)
      return Fail("the project's \"sets\" does not hold 1 to " + std::to_string(kMaxProjectSets) +
                  " sets");
    for (const JsonValue& item : list->Items()) {
      DataSet set;
      std::string colour, marker;
      if (!item.IsObject()) return Fail("a set is not an object");
      if (!String(item, "name", "a set", set.name) || !String(item, "colour", "a set", colour) ||
          !String(item, "marker", "a set", marker))
        return false;
      // The limit counts bytes, not characters: an é in UTF-8 takes two of them.
      if (set.name.empty() || set.name.size() > kMaxSetNameBytes)
        return Fail("a set's \"name\" is not 1 to " + std::to_string(kMaxSetNameBytes) + " bytes");
      if (!ReadColour(colour, set.colour)) return Fail("a set's \"colour\" is not #<6 hex>");
      if (!ReadPointMarker(marker, set.marker))
        return Fail(
            "a set's \"marker\" is not one of cross, plus, square, circle, diamond, "
            "triangle");
      out.push_back(std::move(set));
    }
    return true;
  }

  // sets is the number of sets a row may point to, at least 1; with 1, index 0 is the only one
  // allowed.
  bool Points(const JsonValue& root, std::size_t sets, std::vector<PointRow>& out) {
    const JsonValue* list = Member(root, "points", "the project");
    if (!list) return false;
    if (!list->IsArray()) return Fail("the project's \"points\" is not an array");
    if (list->Items().size() > kMaxProjectPoints)
      return Fail("the project has more than " + std::to_string(kMaxProjectPoints) + " points");
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // The count was checked just above, so the file cannot ask for more room than
    // kMaxProjectPoints rows.
    out.reserve(list->Items().size());
    for (const JsonValue& item : list->Items()) {
      // Messages number the points from 1, so the row about to be added is one past those already
      // kept.
      const std::size_t n = out.size() + 1;
      if (!item.IsArray() ||
          (item.Items().size() != kPointFields && item.Items().size() != kPointFields + 1))
        return Fail("point " + std::to_string(n) + " is not an array of " +
                    std::to_string(kPointFields) + " or " + std::to_string(kPointFields + 1));
      const std::vector<JsonValue>& f = item.Items();
      PointRow row;
      // Each helper raises field before it tests, and the || chain stops at the first failure, so
      // field ends on the one that failed. A clientWidth of -1 stops at 5, and kPointFieldKinds[4]
      // says "an integer from 0".
      int field = 0;
      auto finite = [&](const JsonValue& v, double& d) {
        ++field;
        return v.ReadDouble(d) && std::isfinite(d);
      };
      auto any = [&](const JsonValue& v, double& d) {
        ++field;
        return v.ReadDouble(d);
      };
      auto integer = [&](const JsonValue& v, int lo, int& i) {
        ++field;
        std::int64_t w = 0;
        // The range is tested on the 64-bit value, before the cast could cut it short.
        if (!v.ReadInt(w) || w < lo || w > kMax) return false;
        i = static_cast<int>(w);
        return true;
      };
      if (!finite(f[0], row.position.x) || !finite(f[1], row.position.y) ||
          !integer(f[2], kMin, row.clientX) || !integer(f[3], kMin, row.clientY) ||
          !integer(f[4], 0, row.clientWidth) || !integer(f[5], 0, row.clientHeight) ||
          !any(f[6], row.xValue) || !any(f[7], row.yValue) || (++field, !f[8].IsBool()))
        return Fail("point " + std::to_string(n) + "'s field " + std::to_string(field) +
                    " is not " + kPointFieldKinds[field - 1]);
      row.bExported = f[8].AsBool();
      // A row of nine fields leaves row.set as PointRow starts it.
      if (f.size() > kPointFields) {
        std::int64_t set = 0;
        // The negative case is caught before the cast, which would turn -1 into a huge index.
        if (!f[9].ReadInt(set) || set < 0 || static_cast<std::uint64_t>(set) >= sets)
          return Fail("point " + std::to_string(n) + "'s field 10 is not a set's index");
        row.set = static_cast<std::size_t>(set);
      }
      out.push_back(row);
    }
    return true;
  }
};

}  // namespace

// With the project "/data/a.plot", the picture "/data/scans/p.png" is stored as "scans/p.png",
// while "/other/p.png" keeps its whole path.
std::string StoredPicturePath(const std::string& picture, const std::string& projectPath) {
  const std::string folder = FolderOf(projectPath);
  // The folder ends in a slash, so "/database/p.png" does not count as lying under "/data/". The
  // longer size leaves a rest of at least one character.
  if (!folder.empty() && picture.size() > folder.size() &&
      picture.compare(0, folder.size(), folder) == 0) {
    const std::string rest = picture.substr(folder.size());
    // Below the folder only: no step up on the way.
    if (rest.find("/../") == std::string::npos && rest.compare(0, 3, "../") != 0) return rest;
  }
  return picture;
}

// An absolute path stays as it is. "scans/p.png" with the project "/data/a.plot" gives
// "/data/scans/p.png"; a project path without a folder leaves the stored path relative.
std::string ResolvePicturePath(const std::string& stored, const std::string& projectPath) {
  if (!stored.empty() && stored.front() == '/') return stored;
  return FolderOf(projectPath) + stored;
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // Four characters for every three bytes begun: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts go through unsigned char first; a byte from 0x80 up in a signed char would
    // otherwise spread one bits over its neighbours.
    const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]))
                                << 8 |
                            static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  // One or two bytes are left, and the missing ones count as zero bits. The single byte "M" (77)
  // gives the indexes 19 and 16, so "TQ==".
  if (i < bytes.size()) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size())
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Takes strict base64 only: whole groups of four, no white space or line ends. When it fails
// partway, bytes holds what was decoded so far.
bool Base64Decode(std::string_view text, std::string& bytes) {
  if (text.size() % 4 != 0) return false;
  bytes.clear();
  bytes.reserve(text.size() / 4 * 3);
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding counts only at the end of the last group. In "AB=C" pad is 0, so the = goes through
    // value, gets -1 and is refused.
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    int v[4] = {};
    for (int k = 0; k < 4 - pad; ++k) {
      v[k] = value(text[i + static_cast<std::size_t>(k)]);
      if (v[k] < 0) return false;
    }
    // The places of padding stay 0 in v, so the group is always put together as 24 bits.
    const std::uint32_t n =
        static_cast<std::uint32_t>(v[0]) << 18 | static_cast<std::uint32_t>(v[1]) << 12 |
        static_cast<std::uint32_t>(v[2]) << 6 | static_cast<std::uint32_t>(v[3]);
    // Padding bits must be zero, so that each text has one reading.
    if ((pad == 1 && (n & 0xFF) != 0) || (pad == 2 && (n & 0xFFFF) != 0)) return false;
    bytes += static_cast<char>(n >> 16);
    // One padding character means two bytes in the group, two mean one.
    if (pad < 2) bytes += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1) bytes += static_cast<char>(n & 0xFF);
  }
  return true;
}

// The project's path serves only to shorten the picture's path; nothing is written to disk here.
std::string ProjectText(const SessionState& state, const std::string& projectPath) {
  JsonValue root = JsonValue::Object();
  root.Add("format", JsonValue::String(kProjectFormat));
  root.Add("version", JsonValue::Int(kProjectVersion));

  const PictureSource& src = state.picture;
  JsonValue picture = JsonValue::Object();
  if (src.kind == PictureSource::Kind::Pasted) {
    picture.Add("kind", JsonValue::String("pasted"));
    picture.Add("width", JsonValue::Int(src.width));
    picture.Add("height", JsonValue::Int(src.height));
    picture.Add("png", JsonValue::String(Base64Encode(src.png)));
  } else {
    picture.Add("kind", JsonValue::String("file"));
    picture.Add("width", JsonValue::Int(src.width));
    picture.Add("height", JsonValue::Int(src.height));
    // A file name need not be UTF-8, which a JSON string must be: such a one goes as its bytes.
    const std::string stored = StoredPicturePath(src.path, projectPath);
    if (IsUtf8(stored))
      picture.Add("path", JsonValue::String(stored));
    else
      picture.Add("pathBytes", JsonValue::String(Base64Encode(stored)));
    // A page of 0 stands for none and is left out; Schema::Picture takes pages from 1 only.
    if (src.page > 0) {
      picture.Add("page", JsonValue::Int(src.page));
      picture.Add("dotsPerInch", JsonValue::Int(src.dotsPerInch));
    }
    picture.Add("bytes", JsonValue::Int(static_cast<std::int64_t>(src.fileBytes)));
    picture.Add("modifiedNs", JsonValue::Int(src.modifiedNs));
    picture.Add("hash", JsonValue::String(HashText(src.hash)));
  }
  JsonValue rotations = JsonValue::Array();
  // The order of the turns is kept, as Schema::Rotations reads them back in the same order.
  for (const PictureRotation& r : src.rotations) {
    JsonValue turn = JsonValue::Object();
    turn.Add("radians", JsonValue::Double(r.radians));
    turn.Add("direction", JsonValue::String(r.clockwise ? "clockwise" : "anticlockwise"));
    rotations.Append(std::move(turn));
  }
  picture.Add("rotations", std::move(rotations));
  root.Add("picture", std::move(picture));

  const CalibrationState& cal = state.calibration;
  JsonValue calibration = JsonValue::Object();
  calibration.Add("step", JsonValue::Int(cal.step));
  calibration.Add("clientWidth", JsonValue::Int(cal.clientWidth));
  calibration.Add("clientHeight", JsonValue::Int(cal.clientHeight));
  // A point the step has not reached is left out, and Schema::Calibration does not ask for it.
  if (cal.step >= 2) calibration.Add("origin", PositionValue(cal.origin));
  if (cal.step >= 3) calibration.Add("xMax", PositionValue(cal.xMax));
  if (cal.step >= 4) calibration.Add("yMax", PositionValue(cal.yMax));
  root.Add("calibration", std::move(calibration));

  const AxesState& ax = state.axes;
  JsonValue axes = JsonValue::Object();
  axes.Add("xMin", JsonValue::Double(ax.xMin));
  axes.Add("xMax", JsonValue::Double(ax.xMax));
  axes.Add("yMin", JsonValue::Double(ax.yMin));
  axes.Add("yMax", JsonValue::Double(ax.yMax));
  axes.Add("xLogarithmic", JsonValue::Bool(ax.logX));
  axes.Add("yLogarithmic", JsonValue::Bool(ax.logY));
  root.Add("axes", std::move(axes));

  // Without "sets" the reader leaves its list empty, so a list with just the default set comes
  // back as an empty one.
  const bool bSets = !DefaultSets(state.sets);
  if (bSets) {
    JsonValue sets = JsonValue::Array();
    for (const DataSet& set : state.sets) {
      JsonValue item = JsonValue::Object();
      item.Add("name", JsonValue::String(set.name));
      item.Add("colour", JsonValue::String(ColourText(set.colour)));
      item.Add("marker", JsonValue::String(PointMarkerName(set.marker)));
      sets.Append(std::move(item));
    }
    root.Add("sets", std::move(sets));
  }
  // A row's set goes with it while there is more than one.
  const bool bRowSets = state.sets.size() > 1;

  // The points, many of them, go straight into the text: a row per line, as the pretty writer
  // would put them, without a value tree of their own.
  root.Add("points", JsonValue::Array());
  std::string text;
  // An estimate of the final size to spare regrowth; longer rows only make the string grow again.
  text.reserve(512 + 120 * state.points.size());
  WriteJsonPretty(root, text);
  if (!state.points.empty()) {
    // Relies on "points" being the last member added, and on the root being spread over lines
    // because it holds objects. The text then ends in "[]", a line end and "}", and cutting three
    // characters leaves the array open for the rows.
    text.resize(text.size() - 3);  // "]", the line end and the root's closing "}"
    // Each number in the shortest text that reads back to it, FormatRoundTrip's rule.
    char number[32];
    // Must write the same strings as JsonValue::Double for values that are not finite, since a
    // bare inf or nan is not JSON. A whole value such as 5.0 comes out as 5, which ReadDouble also
    // takes.
    auto append = [&text, &number](double v) {
      if (!std::isfinite(v)) {
        text += std::isnan(v) ? "\"nan\"" : (v > 0 ? "\"inf\"" : "\"-inf\"");
        return;
      }
      const std::to_chars_result r = std::to_chars(number, number + sizeof number, v);
      text.append(number, r.ptr);
    };
    auto appendInt = [&text, &number](int v) {
      const std::to_chars_result r = std::to_chars(number, number + sizeof number, v);
      text.append(number, r.ptr);
    };
    bool first = true;
    for (const PointRow& r : state.points) {
      // Four spaces are two levels, the place of an item in an array of the root. The comma goes
      // before each row but the first, so that none trails after the last.
      text += first ? "\n    [" : ",\n    [";
      first = false;
      // From here the fields follow the order that Schema::Points reads by position; a field moved
      // on one side alone would be taken for another.
      append(r.position.x);
      text += ", ";
      append(r.position.y);
      text += ", ";
      appendInt(r.clientX);
      text += ", ";
      appendInt(r.clientY);
      text += ", ";
      appendInt(r.clientWidth);
      text += ", ";
      appendInt(r.clientHeight);
      text += ", ";
      append(r.xValue);
      text += ", ";
      append(r.yValue);
      text += r.bExported ? ", true" : ", false";
      // The tenth field goes on every row or on none, and Schema::Points takes both lengths.
      if (bRowSets) {
        text += ", ";
        const std::to_chars_result n = std::to_chars(number, number + sizeof number, r.set);
        text.append(number, n.ptr);
      }
      text += ']';
    }
    // Puts back the three characters cut above, now with the array's bracket on a line of its own.
    text += "\n  ]\n}";
  }
  text += '\n';
  return text;
}

// On any result but Ok the caller's state is as it was and reason holds whole sentences to show.
// Members the schema does not ask for are ignored.
ProjectRead ReadProjectText(std::string_view text, const std::string& projectPath,
                            SessionState& state, std::string& reason) {
  JsonLimits limits;
  limits.maxBytes = kMaxProjectBytes;
  // The writer's deepest nesting is 4: the root, the picture, its rotations and one rotation.
  limits.maxDepth = 8;
  // A point costs at most 11 values, its array and ten fields, and a set costs 4, its object and
  // three strings.
  limits.maxElements = 16 + 12 * kMaxProjectPoints + 4 * kMaxProjectSets;
  JsonValue root;
  if (!ReadJson(text, root, reason, limits)) {
    reason = "It is not JSON (" + reason + ").";
    return ProjectRead::Damaged;
  }
  Schema schema;
  std::string format;
  std::int64_t version = 0;
  // Whatever goes wrong with the format gives this one plain message; the detail the schema noted
  // is dropped.
  if (!root.IsObject() || !schema.String(root, "format", "the project", format) ||
      format != kProjectFormat) {
    reason = "It is not a Plotmeter project.";
    return ProjectRead::Damaged;
  }
  if (!schema.Int(root, "version", "the project", 1, std::numeric_limits<std::int64_t>::max(),
                  version)) {
    reason = "Its version is not a number from 1.";
    return ProjectRead::Damaged;
  }
  // Decided before any other part is read, so that a file of a later version with another layout
  // is reported as newer and not as damaged.
  if (version > kProjectVersion) {
    reason = "It is of version " + std::to_string(version) + "; this Plotmeter reads version " +
             std::to_string(kProjectVersion) + ".";
    return ProjectRead::Newer;
  }
  SessionState read;
  // The chain stops at the first part that fails, so m_reason is about that one. Sets must come
  // before Points, which needs their number; a file without sets passes 1.
  if (!schema.Picture(root, projectPath, read.picture) ||
      !schema.Calibration(root, read.calibration) || !schema.Axes(root, read.axes) ||
      !schema.Sets(root, read.sets) ||
      !schema.Points(root, std::max<std::size_t>(read.sets.size(), 1), read.points)) {
    reason = "It is damaged: " + schema.m_reason + ".";
    return ProjectRead::Damaged;
  }
  state = std::move(read);
  reason.clear();
  return ProjectRead::Ok;
}

}  // namespace plotmeter
