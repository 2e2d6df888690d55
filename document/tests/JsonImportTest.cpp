// Import documents read into the values they ask for.

#include "document/JsonImport.h"

#include <gtest/gtest.h>

namespace quillmoor::document {
namespace {

using state::Bytes;
using state::CharacterField;
using state::EditTarget;

// Both directions matter: the same key in sibling objects must pass, while a repeat inside one
// object must be found at the top level and deeper.
TEST(JsonImport, DuplicateKeysAreFoundInEveryObjectAndOnlyThere)
{
    const std::string header = R"("format": "quillmoor-state", "formatVersion": 1, )";
    const auto siblings = readImportDocument(
        "{" + header +
        R"("characters": [{"index": 0, "Level": 1}, {"index": 1, "Level": 2, "Techniques": {"Tech 1": true}}],
            "inventory": [{"slot": 1, "quantity": 1}, {"slot": 2, "quantity": 2}]})");
    EXPECT_TRUE(siblings.problems.empty()) << siblings.problems.front();
    // Level twice, Tech 1 once and quantity twice make five; index and slot select a target and
    // add no request.
    EXPECT_EQ(siblings.requests.size(), 5U);

    const auto nested = readImportDocument(
        "{" + header + R"("characters": [{"index": 0, "Techniques": {"Tech 1": true, "Tech 1": false}}]})");
    // An ASSERT, because front() on an empty list would be undefined.
    ASSERT_EQ(nested.problems.size(), 1U);
    EXPECT_NE(nested.problems.front().find("\"Tech 1\" appears twice"), std::string::npos);

    const auto top = readImportDocument("{" + header + R"("party": {}, "party": {}})");
    EXPECT_EQ(top.problems.size(), 1U);
}

TEST(JsonImport, RequestsCarryTheFieldTheValueAndTheExportedBytes)
{
    // The raw entry follows the field it belongs to, and slot 7 has raw alone, so the two requests
    // expected come from Stamina and Body.
    const auto read = readImportDocument(R"({"format": "quillmoor-state", "formatVersion": 1,
        "characters": [{"tab": "Character 1", "Stamina": 1000, "Body": {"code": 300},
                        "raw": {"Stamina": {"bytes": "B0 04", "note": "anything"}}}],
        "inventory": [{"slot": 7, "raw": {"bytes": "05 32"}}]})");
    ASSERT_TRUE(read.problems.empty()) << read.problems.front();
    ASSERT_EQ(read.requests.size(), 2U);
    const auto& stamina = read.requests[0];
    // The caption "Character 1" stands for index 4, not 0.
    EXPECT_EQ(stamina.target, EditTarget::character(4));
    EXPECT_EQ(std::get<CharacterField>(stamina.field).name, "Stamina");
    EXPECT_EQ(stamina.text, "1000");
    EXPECT_EQ(stamina.acknowledgedBytes, (Bytes{0xB0, 0x04}));
    EXPECT_EQ(read.requests[1].text, "300");
    // Body has no raw entry, so its request acknowledges nothing.
    EXPECT_FALSE(read.requests[1].acknowledgedBytes);
}

}  // namespace
}  // namespace quillmoor::document
