// A layout described in a text file: every key form, comments, the file name, and every
// refusal, from the text alone.
#include "doorutil/described_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "layout_samples.h"

namespace doorutil {
namespace {

// The sample DOOR.SYS, read as a conversion reads it with /X, at 2026-12-22T00:00:00Z.
struct Sample {
  // The steps depend on each other: the record is read first because the ANSI option is copied
  // from it. The clock, 1797897600, is midnight at the start of the same day as today, so dates
  // and times in the expected output agree.
  Sample() {
    const std::vector<std::string> lines = testing_support::sample_lines(Layout::kDoorSys);
    read = read_layout(Layout::kDoorSys, lines, Date{2026, 12, 22}, 1797897600);
    options.run.alias = true;
    options.ansi = read.record.ansi;
    options.node = 4;
    options.today = Date{2026, 12, 22};
    options.clock = 1797897600;
    options.run.from = Layout::kDoorSys;
    input = lines;
    // This points into the object itself. A copied Sample would still point at the first one's
    // lines, so each test makes its own and uses it in place.
    options.input_lines = &input;
  }
  // A refusal comes back as text, so a layout that unexpectedly fails to parse shows its line and
  // reason in the failed comparison. The values are derived anew on each call, which lets a test
  // change the record or the options between two renders.
  std::string render(std::string_view text) {
    auto parsed = parse_layout(text);
    if (auto* e = std::get_if<LayoutError>(&parsed)) {
      return "refused at line " + std::to_string(e->line) + ": " + e->what;
    }
    return render_layout(std::get<DescribedLayout>(parsed), derive_values(read.record, options));
  }
  LayoutRead read;
  DropOptions options;
  std::vector<std::string> input;
};

struct Case {
  const char* text;
  const char* output;
};

// Some results are worked out, not copied. With the alias chosen, "Annie" is a single word, so
// {last_name} is empty. The age is 2026 - 1985 = 41, as March 14 has passed. 09:30 is 9 * 3600 +
// 30 * 60 = 34200 seconds, and 30 minutes left from midnight puts the logoff at 00:30. Either line
// end in the layout is written as CR LF.
TEST(DescribedLayout, WritesEveryKeyForm) {
  Sample s;
  for (const Case& c : {
           Case{"{chosen_name}\n", "Annie\r\n"},
           Case{"{alias}|{real_name}|{other_name}\r\n", "Annie|Ann Lee|Ann Lee\r\n"},
           Case{"{first_name}-{last_name}\n", "Annie-\r\n"},
           Case{"{real_name:3}\n", "Ann\r\n"},
           Case{"{real_name:9999}\n", "Ann Lee\r\n"},
           Case{"{ansi} {rip} {local}\n", "1 0 0\r\n"},
           Case{"{ansi|COLOR|MONO} {local|LOCAL|REMOTE} {rip||no}\n", "COLOR REMOTE no\r\n"},
           Case{"{{}} {{ansi}} }}{{\n", "{} {ansi} }{\r\n"},
           Case{"{minutes_left} {seconds_left} {security_level} {node}\n", "30 1800 40 4\r\n"},
           Case{"{com_port} {baud} {connect_speed} {port_speed}\n", "2 38400 19200 38400\r\n"},
           // The birth date the DOOR.SYS carries, as read.
           Case{"{birth_date} {age} {logon_clock} {logon_time}\n", "03/14/85 41 09:30 34200\r\n"},
           Case{"{data_dir} {gfiles_dir} {sysop_name}\n", "D:\\DATA D:\\GF Sy Sop\r\n"},
           Case{"{city}/{phone}/{password}\n", "Here/555-0100/PW\r\n"},
           Case{"{uploads} {downloads} {k_uploaded} {k_downloaded}\n", "5 6 100 200\r\n"},
           Case{"{screen_lines}x{columns} {parity} {last_logon}\n", "24x80 8N1 12/01/26\r\n"},
           Case{"{connection} {comm_type} {handle} [{connection_parameter}] [{terminal}]\n",
                "stdio 0 0 [] []\r\n"},
           Case{"{logoff_time} {charset} {language} {bbs_software} {user_key}\n",
                "2026-12-22T00:30:00Z IBM437 en-US WWIV 9\r\n"},
           Case{"{board_name}\n", "\r\n"},
           // Comments and the name line are not written; a last line without its end counts.
           Case{"#name info.1\n# a comment {not parsed\nplain\n#name x.txt\n{node}",
                "plain\r\n4\r\n"},
           Case{"", ""},
           Case{"\n\n", "\r\n\r\n"},
       }) {
    EXPECT_EQ(s.render(c.text), c.output) << c.text;
  }
}

// The length counts bytes, but a UTF-8 character is kept whole or dropped: "Zo" and a two-byte
// letter make 4 bytes, so a cut at 3 leaves "Zo".
TEST(DescribedLayout, CutsOnWholeCharactersAndWritesNoControlCharacter) {
  Sample s;
  s.read.record.real_name = "Zo\xC3\xAB";
  EXPECT_EQ(s.render("{real_name:3}\n"), "Zo\r\n");
  s.read.record.real_name = "Zo\xEB";  // code page 437 bytes are cut where they are
  EXPECT_EQ(s.render("{real_name:3}\n"), "Zo\xEB\r\n");
  // Control bytes become "?" wherever they come from: the escape is in the caller's name, the bell
  // in the layout's own text.
  s.read.record.real_name = "A\x1B[31mB";
  EXPECT_EQ(s.render("{real_name}\x07\n"), "A?[31mB?\r\n");
  // With cp437 set, the two-byte letter becomes the single byte 0x89, and the euro sign, which
  // code page 437 lacks, becomes "?".
  s.options.cp437 = true;
  s.read.record.real_name = "Zo\xC3\xAB \xE2\x82\xAC";
  EXPECT_EQ(s.render("{real_name}\n"), "Zo\x89 ?\r\n");
}

// The name is stored in lower case and is door.txt when no line gives one. A #name directive
// counts only at the start of its line, so "# #name" stays a comment.
TEST(DescribedLayout, TheFileNameAndWhatTheKeysNeed) {
  // std::get throws if the text was refused, so a parse error fails the test instead of yielding
  // an empty layout.
  auto layout = [](std::string_view text) { return std::get<DescribedLayout>(parse_layout(text)); };
  EXPECT_EQ(layout("x\n").file_name, "door.txt");
  EXPECT_EQ(layout("#name INFO.1\nx\n").file_name, "info.1");
  EXPECT_EQ(layout("#name LORD_2-x.ABC\n").file_name, "lord_2-x.abc");
  EXPECT_EQ(layout("#name ABCDEFGH\n").file_name, "abcdefgh");
  EXPECT_EQ(layout("# #name info.1\n").file_name, "door.txt");
  // The flags follow from the keys used: {birth_date} makes a layout dated and {logoff_time} makes
  // it clocked, while {node} does not make it dated.
  EXPECT_FALSE(layout("{node}\n").dated);
  EXPECT_TRUE(layout("{birth_date}\n").dated);
  EXPECT_TRUE(layout("{logoff_time}\n").clocked);
  // The values are listed in the order their keys appear, without the length given to a key.
  EXPECT_EQ(layout("{city}{board_name:5}\n").values,
            (std::vector<Value>{Value::kCity, Value::kBoardName}));
}

struct Refusal {
  const char* text;
  int line;
  const char* what;
};

// Keys are matched by exact case, so {Node} is unknown. Lengths run from 1 to 9999. File names
// take up to eight characters and, after a dot, one to three more. The names of built-in layouts
// are refused in either case and are shown in capitals.
TEST(DescribedLayout, RefusesWhatIsNoLayout) {
  for (const Refusal& r : {
           Refusal{"{nokey}\n", 1, "unknown key 'nokey'"},
           Refusal{"ok\n{Node}\n", 2, "unknown key 'Node'"},
           Refusal{"{kind}\n", 1, "unknown key 'kind'"},
           Refusal{"{warnings}\n", 1, "unknown key 'warnings'"},
           Refusal{"a } b\n", 1, "a lone }"},
           Refusal{"{}\n", 1, "an empty {}"},
           Refusal{"{node\n", 1, "an unclosed {"},
           Refusal{"{no{de}\n", 1, "an unclosed {"},
           Refusal{"{node:0}\n", 1, "a bad length '0'"},
           Refusal{"{node:10000}\n", 1, "a bad length '10000'"},
           Refusal{"{node:}\n", 1, "a bad length ''"},
           Refusal{"{node:x}\n", 1, "a bad length 'x'"},
           Refusal{"{node:-1}\n", 1, "a bad length '-1'"},
           Refusal{"{ansi|Y}\n", 1, "'|' with one text"},
           Refusal{"{ansi|Y|N|X}\n", 1, "'|' with one text"},
           Refusal{"{node|Y|N}\n", 1, "'node' is not true or false"},
           Refusal{"#name chain.txt\n", 1, "'CHAIN.TXT' is a layout of chainconv's own"},
           Refusal{"#name DORINFO7.DEF\n", 1, "'DORINFO7.DEF' is a layout of chainconv's own"},
           Refusal{"#name bbsdev.drp\n", 1, "'BBSDEV.DRP' is a layout of chainconv's own"},
           Refusal{"#name doorfile.sr\n", 1, "'DOORFILE.SR' is a layout of chainconv's own"},
           Refusal{"#name TOOLONGNAME.TXT\n", 1, "a bad name 'TOOLONGNAME.TXT'"},
           Refusal{"#name a.text\n", 1, "a bad name 'a.text'"},
           Refusal{"#name a.\n", 1, "a bad name 'a.'"},
           Refusal{"#name ../x\n", 1, "a bad name '../x'"},
           Refusal{"#name \n", 1, "a bad name ''"},
       }) {
    auto parsed = parse_layout(r.text);
    // The check must stop the test here, because the std::get calls below throw when the text was
    // accepted as a layout.
    ASSERT_TRUE(std::holds_alternative<LayoutError>(parsed)) << r.text;
    EXPECT_EQ(std::get<LayoutError>(parsed).line, r.line) << r.text;
    EXPECT_EQ(std::get<LayoutError>(parsed).what, r.what) << r.text;
  }
}

}  // namespace
}  // namespace doorutil
