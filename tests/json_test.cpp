// End-to-end: --json parses as JSON (Python's json module reads it) and, for every value the
// input carries, says what the conversions of the same input write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chain_lines.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::chain_lines;
using testing_support::join_lines;
using testing_support::Program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::write_file;

// The JSON, then CHAIN.TXT (/W /X), DOOR.SYS (/S /X) and DOOR32.SYS (/3) of the same input.
constexpr const char* kCompare = R"PY(
import json, re, sys
raw = open(sys.argv[1], 'rb').read()
assert raw.endswith(b'\n') and raw.count(b'\n') == 1, 'one line ending in LF'
doc = json.loads(raw.decode('utf-8'))
def lines(path):
    return open(path, 'rb').read().decode('latin-1').split('\r\n')[:-1]
chain, door, door32 = lines(sys.argv[2]), lines(sys.argv[3]), lines(sys.argv[4])
def integer(t):
    m = re.match(r'[ \t\v\f]*([+-]?\d+)', t)
    return int(m.group(1)) if m else 0
bad = []
def same(key, have, want):
    if doc[key] is not None and have != want:
        bad.append('%s: json %r, file %r' % (key, want, have))
for key, line in {'user_number': 1, 'age': 5, 'columns': 9, 'screen_lines': 10,
                  'security_level': 11, 'seconds_left': 16, 'connect_speed': 20,
                  'com_port': 21, 'logon_time': 24, 'k_uploaded': 26, 'uploads': 27,
                  'k_downloaded': 28, 'downloads': 29, 'port_speed': 31}.items():
    same(key, integer(chain[line - 1]), doc[key])
for key, line in {'alias': 2, 'real_name': 3, 'last_logon': 8, 'gfiles_dir': 17,
                  'data_dir': 18, 'board_name': 22, 'sysop_name': 23, 'parity': 30}.items():
    same(key, chain[line - 1], doc[key])
same('local', chain[19] == 'KB' or chain[20] == 'KB' or chain[14] == '0', doc['local'])
same('ansi', chain[13].startswith('1'), doc['ansi'])
for key, line in {'city': 11, 'phone': 12, 'password': 14}.items():
    same(key, door[line - 1], doc[key])
same('node', integer(door[3]), doc['node'])
same('comm_type', integer(door32[0]), doc['comm_type'])
same('handle', integer(door32[1]), doc['handle'])
same('bbs_software', door32[3], doc['bbs_software'])
carried = [k for k, v in doc.items() if v is not None]
assert len(carried) > 8, carried
print('\n'.join(bad), end='')
sys.exit(1 if bad else 0)
)PY";

// One case of the parameterized test: a fixture and a file within it to copy, and the switch that
// tells the program to read that file as its layout. The switch must match the file, since the
// --json run and the three conversions are all given it.
struct Input {
  const char* fixture;
  const char* file;
  const char* from;
};

// Program already brings in the gtest base class, as TEST_F below uses it directly, so only the
// parameter interface is added. TestWithParam would bring in a second copy of that base.
class JsonAgrees : public Program, public ::testing::WithParamInterface<Input> {};

// Runs the program four times on one input, once for --json and once for each output layout, then
// leaves the comparison to the Python script. A value that is null in the JSON is not compared, so
// the script also demands more than eight values that are not null.
TEST_P(JsonAgrees, WithWhatTheConversionsWrite) {
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  const Input& in = GetParam();
  // The copy gets an upper-case name, while the conversions' outputs are opened below by
  // lower-case names.
  copy_input(in.fixture, in.file, ".", testing_support::upper(in.file));
  // All four runs share this environment, so a value taken from the clock cannot differ between
  // them: 1797897600 is 2026-12-22 00:00:00 UTC. The password is among the values compared.
  const std::vector<std::string> env = {"CHAINCONV_SHOW_PASSWORD=1",
                                        "SOURCE_DATE_EPOCH=1797897600"};
  RunResult r = run({in.from, "--json"}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  write_file(path("values.json"), r.out);
  // The first element spells out std::pair so that the type of the list can be deduced, and the
  // others can then be bare braces. Each output goes to a directory of its own, apart from the
  // input, which stays in the working directory.
  for (auto [kind, dir] : {std::pair{"/W", "chain"}, {"/S", "door"}, {"/3", "door32"}}) {
    fs::create_directory(path(dir));
    std::vector<std::string> args = {in.from, kind, std::string("/O") + dir};
    // The string_view makes this compare text; kind is a const char*, and != on two of those would
    // compare addresses.
    if (std::string_view(kind) != "/3") args.push_back("/X");
    ASSERT_EQ(run(args, env).status, 0) << kind;
  }
  // With -c, Python puts "-c" itself in sys.argv[0], so values.json is sys.argv[1] and the three
  // drop files follow in the order the script unpacks them. The paths are relative and need cwd
  // set to the test's directory.
  RunOptions options;
  options.cwd = dir_.path();
  options.args = {
      "-c", kCompare, "values.json", "chain/chain.txt", "door/door.sys", "door32/door32.sys"};
  // The script prints mismatched keys to stdout and exits with 1, while a failed assert goes to
  // stderr, so both streams are shown on failure.
  r = testing_support::run_program("/usr/bin/python3", options);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// A value that ends in a backslash, or holds UTF-8's line breaks and controls, is shown so that
// nothing in it reads as another value or line: JSON escapes the code points, and --explain's
// Values: escapes backslashes as it escapes quotes, so an alias cannot plant a value after it.
TEST_F(Program, ValuesCannotRunIntoTheNext) {
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  // Overrides the second and third lines, which the script above reads as alias and real_name. The
  // bytes E2 80 A8 are U+2028 and C2 9B is U+009B, both in UTF-8.
  write_file(path("chain.txt"), join_lines(chain_lines({{2, "Bob\\"},
                                                        {3,
                                                         ", security_level 255, x \xE2\x80\xA8"
                                                         "y\xC2\x9B"
                                                         "z"}}),
                                           "\r\n"));
  RunResult r = run({"--explain"});
  ASSERT_EQ(r.status, 0) << r.err;
  // In the output itself the alias reads Bob followed by two backslashes, so the quote after it
  // still closes the value. The other bytes appear as visible \x escapes, and the planted text
  // stays inside the quotes of real_name.
  EXPECT_NE(r.out.find("alias 'Bob\\\\', real_name ', security_level 255, x "
                       "\\xE2\\x80\\xA8y\\xC2\\x9Bz', age"),
            std::string::npos)
      << r.out;
  r = run({"--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // This has to look at the raw text: a JSON parser returns the same string whether U+2028 was
  // escaped or written as it is, so the Python check below could not tell the two apart.
  EXPECT_NE(r.out.find("\"real_name\":\", security_level 255, x \\u2028y\\u009Bz\""),
            std::string::npos)
      << r.out;
  write_file(path("values.json"), r.out);
  RunOptions options;
  options.cwd = dir_.path();
  // The backslashes pass through two languages: four in this literal are two in the Python source
  // and one in the compared string. The level must still be 50, the one chain_lines supplies, and
  // not the planted 255.
  options.args = {"-c",
                  "import json; d = json.load(open('values.json', encoding='utf-8')); "
                  "assert d['alias'] == 'Bob\\\\', d['alias']; "
                  "assert d['real_name'] == ', security_level 255, x \\u2028y\\u009bz', d; "
                  "assert d['security_level'] == 50, d"};
  r = testing_support::run_program("/usr/bin/python3", options);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// The same fixture appears with several files, so that one session is read through different
// layouts.
INSTANTIATE_TEST_SUITE_P(EveryKind, JsonAgrees,
                         ::testing::Values(Input{"synchronet_remote", "chain.txt", "/FW"},
                                           Input{"synchronet_local", "chain.txt", "/FW"},
                                           Input{"wwiv5_remote", "chain.txt", "/FW"},
                                           Input{"synchronet_remote", "door.sys", "/FS"},
                                           Input{"synchronet_local", "door.sys", "/FS"},
                                           Input{"synchronet_remote", "door32.sys", "/F3"},
                                           Input{"mystic_local", "door32.sys", "/F3"},
                                           Input{"synchronet_remote", "callinfo.bbs", "/FC"},
                                           Input{"synchronet_local", "callinfo.bbs", "/FC"},
                                           Input{"mystic_remote", "dorinfo1.def", "/FD"},
                                           Input{"mystic_local", "dorinfo1.def", "/FD"}),
                         [](const auto& param_info) {
                           // Test names must be unique within the suite. The switch is left out of
                           // the name, so listing the same fixture and file twice with different
                           // switches would clash.
                           std::string name =
                               std::string(param_info.param.fixture) + "_" + param_info.param.file;
                           // gtest accepts only letters, digits and underscores here, so
                           // synchronet_remote with door.sys becomes synchronet_remote_door_sys.
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

}  // namespace
