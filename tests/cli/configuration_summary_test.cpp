// The summary's time in each flight configuration: the first period is the configuration the
// vessel's block saved, and only a log line that marks a configuration entered starts another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "test_support.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// One row of the table below. Its name also becomes the test's name through the lambda in the
// instantiation, so each name must be unique and made only of letters, digits and underscores.
struct SummaryCase {
    const char* name;
    const char* block;     // lines of the vessel's scenario block, besides its state
    const char* expected;  // what the summary line ends with; "" for no times at all
};

// Each run has four frames of 1 s, so the times in a row add up to 4 s. In the first row, the
// saved configuration 1 holds until the line at 2 s enters 3, giving 2.00 s each. 65539 is 65536 +
// 3, so keeping 16 bits gives 3. A later lower-case key line overrides the earlier one.
const SummaryCase SUMMARY_CASES[] = {
    {"LoadedInOneThenAJumpToThree", "  CONFIGURATION 1\n  SAY 2 L: on the ground (configuration 3)\n",
     "; time in configuration 1: 2.00 s, 3: 2.00 s\n"},
    {"StartOfLineForm", "  CONFIGURATION 2\n  SAY 1 L: configuration 3 by hand (Ctrl+J)\n",
     "; time in configuration 2: 1.00 s, 3: 3.00 s\n"},
    {"NamedInPassingIsNoEntry",
     "  CONFIGURATION 1\n  SAY 1 L: configuration 7 considered\n  SAY 2 L: left configuration 7 (configuration 2) as it was\n"
     "  SAY 3 L: (configuration 2)\n",
     "; time in configuration 1: 3.00 s, 2: 1.00 s\n"},
    {"NoSavedLineGivesNoLeadingPeriod", "  SAY 2 L: drogue out (configuration 2)\n", "; time in configuration 2: 2.00 s\n"},
    {"KeyInAnyCapitalsAndTheLastLineRead", "  CONFIGURATION 1\n  configuration 3\n  SAY 1 L: (configuration 4)\n",
     "; time in configuration 3: 1.00 s, 4: 3.00 s\n"},
    {"NumberCutTo16Bits", "  CONFIGURATION 65539\n  SAY 1 L: (configuration 4)\n",
     "; time in configuration 3: 1.00 s, 4: 3.00 s\n"},
    {"NoEntryNoTimes", "  CONFIGURATION 1\n  SAY 1 L: configuration 7 considered\n", ""},
};

// Prints only the row's name, so a failure shows which case failed rather than the struct's bytes.
void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class ConfigurationSummary : public testing::TestWithParam<SummaryCase> {};

TEST_P(ConfigurationSummary, StartsFromTheSavedConfiguration) {
    const SummaryCase& c = GetParam();
    talvek_test::TempRoot root;
    root.AddFixtureModule("configuration_logger", "ConfigurationLogger");
    root.Write("Config/Vessels/Logger.cfg", "ClassName = Logger\nModule = ConfigurationLogger\n");
    // The block goes between the vessel's state lines and its END, so its lines belong to vessel L
    // of class Logger.
    const auto scn = root.Write("Scenarios/logger.scn", std::string("BEGIN_SHIPS\nL:Logger\n  STATUS Orbiting Earth\n"
                                                                    "  RPOS 6771010 0 0\n  RVEL 0 0 7672.593\n") +
                                                            c.block + "END\nEND_SHIPS\n");
    const auto r = talvek_test::RunSim({"run", scn.string(), "--root", root.Path().string(), "--frames", "4", "--frame-dt", "1"},
                                       root.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The vessel's summary line starts with its name and class in this form.
    const size_t at = r.out.find("  L (Logger): ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // The length counts the newline, so the line ends in "\n" as each expected text does. With no
    // newline, npos + 1 wraps to 0 and substr takes the rest of the output.
    const std::string line = r.out.substr(at, r.out.find('\n', at) + 1 - at);
    // An empty expected text means the line must carry no configuration times at all.
    if (*c.expected)
        EXPECT_THAT(line, testing::EndsWith(c.expected));
    else
        EXPECT_THAT(line, Not(HasSubstr("time in configuration")));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigurationSummary, testing::ValuesIn(SUMMARY_CASES),
                         [](const testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

}  // namespace
