// Import documents read into the values they ask for.

#include "document/JsonImport.h"

#include <gtest/gtest.h>

namespace quillmoor::document {
namespace {

using state::Bytes;
using state::CharacterField;
using state::EditTarget;

TEST(JsonImport, DuplicateKeysAreFoundInEveryObjectAndOnlyThere)
{
    const std::string header = R"("format": "quillmoor-state", "formatVersion": 1, )";
    const auto siblings = readImportDocument(
        "{" + header +
        R"("characters": [{"index": 0, "Level": 1}, {"index": 1, "Level": 2, "Techniques": {"Tech 1": true}}],
            "inventory": [{"slot": 1, "quantity": 1}, {"slot": 2, "quantity": 2}]})");
    EXPECT_TRUE(siblings.problems.empty()) << siblings.problems.front();
    EXPECT_EQ(siblings.requests.size(), 5U);

    const auto nested = readImportDocument(
        "{" + header + R"("characters": [{"index": 0, "Techniques": {"Tech 1": true, "Tech 1": false}}]})");
    ASSERT_EQ(nested.problems.size(), 1U);
    EXPECT_NE(nested.problems.front().find("\"Tech 1\" appears twice"), std::string::npos);

    const auto top = readImportDocument("{" + header + R"("party": {}, "party": {}})");
    EXPECT_EQ(top.problems.size(), 1U);
}

TEST(JsonImport, RequestsCarryTheFieldTheValueAndTheExportedBytes)
{
    const auto read = readImportDocument(R"({"format": "quillmoor-state", "formatVersion": 1,
        "characters": [{"tab": "Character 1", "Stamina": 1000, "Body": {"code": 300},
                        "raw": {"Stamina": {"bytes": "B0 04", "note": "anything"}}}],
        "inventory": [{"slot": 7, "raw": {"bytes": "05 32"}}]})");
    ASSERT_TRUE(read.problems.empty()) << read.problems.front();
    ASSERT_EQ(read.requests.size(), 2U);
    const auto& stamina = read.requests[0];
    EXPECT_EQ(stamina.target, EditTarget::character(4));
    EXPECT_EQ(std::get<CharacterField>(stamina.field).name, "Stamina");
    EXPECT_EQ(stamina.text, "1000");
    EXPECT_EQ(stamina.acknowledgedBytes, (Bytes{0xB0, 0x04}));
    EXPECT_EQ(read.requests[1].text, "300");
    EXPECT_FALSE(read.requests[1].acknowledgedBytes);
}

// Lists end at the number of what they list, and nesting at kMaxDocumentDepth:
// the last one allowed reads, the first past it is the one problem.
TEST(JsonImport, ListsAndNestingStopAtTheirBounds)
{
    const std::string header = R"({"format": "quillmoor-state", "formatVersion": 1, )";
    const auto characters = [&](int n) {
        std::string list;
        for (int i = 0; i < n; ++i)
            list += (i ? ", " : "") + std::string(R"({"index": )") + std::to_string(i % 8) + "}";
        return header + R"("characters": [)" + list + "]}";
    };
    const auto slots = [&](int n) {
        std::string list;
        for (int i = 1; i <= n; ++i)
            list += (i > 1 ? ", " : "") + std::string(R"({"slot": )") + std::to_string(i) + "}";
        return header + R"("inventory": [)" + list + "]}";
    };
    const auto nested = [&](int levels) {
        return header + R"("deep": )" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    };
    const auto unknownList = [&](int n) {
        std::string list;
        for (int i = 0; i < n; ++i) list += i ? ",0" : "0";
        return header + R"("other": [)" + list + "]}";
    };
    struct Case {
        const char* name;
        std::string document;
        std::string problem;  // the first; empty: none about bounds
    };
    const std::vector<Case> cases{
        {"8 characters", characters(8), ""},
        {"9 characters", characters(9), "characters[8]: more than 8 characters (a document lists each at most once)"},
        {"512 slots", slots(512), ""},
        {"513 slots", slots(513), "inventory[512]: more than 512 slots (a document lists each at most once)"},
        {"64 levels", nested(64), "deep: unknown key"},
        {"65 levels", nested(65), "nested more than 64 levels deep"},
        {"a list of 513 elsewhere", unknownList(513), "other[512]: more than 512 entries, far more than any export"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readImportDocument(c.document);
        if (c.problem.empty()) {
            EXPECT_TRUE(read.problems.empty()) << read.problems.front();
        } else {
            ASSERT_EQ(read.problems.size(), 1U);
            EXPECT_NE(read.problems.front().find(c.problem), std::string::npos) << read.problems.front();
        }
    }
}

TEST(JsonImport, ControlCharactersOfKeysAndTextsAreShownEscaped)
{
    const auto read = readImportDocument(
        R"({"format": "quillmoor-state", "formatVersion": 1, "party": {"\u001b[2J": 1, "\u001b[2J": 2},
            "x\u0007": 1})");
    ASSERT_FALSE(read.problems.empty());
    for (const auto& problem : read.problems) {
        EXPECT_EQ(problem.find('\x1b'), std::string::npos) << problem;
        EXPECT_EQ(problem.find('\x07'), std::string::npos) << problem;
    }
    EXPECT_EQ(read.problems.front(), R"(key "\x1B[2J" appears twice in one object)");
}

}  // namespace
}  // namespace quillmoor::document
