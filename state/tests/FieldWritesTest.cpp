// Which bytes a command writes, and in which order.

#include "items/InventoryLayout.h"
#include "state/FieldWrites.h"

#include <gtest/gtest.h>

namespace quillmoor::state {
namespace {

Change changeOf(std::vector<ByteRange> fields) { return {"", "", "", "", 0, std::move(fields)}; }

TEST(FieldsToWrite, OnlyChangedFieldsEachWholeAndASlotsBytesBackToBack)
{
    Bytes before(0x9000, 0);
    Bytes after = before;
    const ByteRange item1{items::itemByteOffset(1), 1}, quantity1{items::quantityByteOffset(1), 1};
    const ByteRange item512{items::itemByteOffset(512), 1}, quantity512{items::quantityByteOffset(512), 1};
    const ByteRange fol{0x0E86, 4}, name{0x7CA2, 8};
    for (const auto& range : {item1, quantity1, item512, quantity512}) after[range.offset] = 7;
    after[fol.offset + 3] = 1;  // only the last byte of Fol differs: the whole field goes
    after[name.offset] = 9;
    const ByteRange unchanged{0x7C42, 2};
    const auto fields = fieldsToWrite({changeOf({item512, quantity512}), changeOf({unchanged}), changeOf({fol}),
                                       changeOf({item1, quantity1}), changeOf({name})},
                                      before, after);
    // The first slot's pair, then the last slot's, never all item bytes first;
    // a field whose bytes would not change is not written at all.
    EXPECT_EQ(fields, (std::vector<ByteRange>{fol, name, item1, quantity1, item512, quantity512}));
}

TEST(FieldsToWrite, AByteChangedOutsideTheNamedFieldsIsWrittenToo)
{
    Bytes before(0x100, 0);
    Bytes after = before;
    after[0x10] = 1;
    after[0x11] = 2;
    EXPECT_EQ(fieldsToWrite({}, before, after), (std::vector<ByteRange>{{0x10, 2}}));
    EXPECT_TRUE(fieldsToWrite({changeOf({{0x20, 4}})}, before, before).empty());
}

}  // namespace
}  // namespace quillmoor::state
