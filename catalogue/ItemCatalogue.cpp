/*
 * Turns an item code into its name, its category and the label shown for it. A constant table,
 * checked at compile time, holds one row per code, so a lookup is plain indexing. Labels are
 * composed from the row, except for a few fixed ones, and kept in one shared store that fills as
 * codes are asked for. The full list and the search text both go through that store, so a label
 * reads the same wherever it is used. Codes are not range-checked here: callers must pass 0 to
 * 1FF.
 */
#include "catalogue/ItemCatalogue.h"

#include <bitset>
#include <cstddef>

namespace quillmoor::catalogue {
namespace {

// The enumerators' numbers are not used, so their order is free. A category does not stand for one
// range of codes: head armor sits at 0B8, 0B9, 0CB, 1A5 to 1A9 and 1C1 to 1C7, so a category has
// to be read from the item's row and not worked out from its code. A new enumerator also needs its
// words in categoryWord.
enum class Category {
    Placeholder,  // "[Nothing]" and "[Dummy]": no category in the label
    AbilitySupport,
    // Codes 02B to 07E in one run. Their names start with a question mark and repeat, so within
    // this category only the code tells two items apart.
    IdentificationItem,
    BattleHealingItem,
    Accessory,
    SellableItem,
    HeadArmor,
    FailureItem,
    SkillLearningBook,
    MiscItem,
    Food,
    Sword,
    TwoHandSword,
    ThrowingDagger,
    Knuckle,
    SpearStaff,
    Bow,
    Orb,
    Rod,
    BodyArmor,
    Shield,
    LegArmor,
    // A category apart from Sword, with its own words in the label; only 1EE and 1F9 have it. Code
    // that looks for swords by category has to name both.
    MultiUserSword,
    MultiUserRod,
};

// Gives the words that stand in brackets in a label and that itemCategory returns. They are views
// of string literals, so they stay valid for the whole run. Changing a word here changes composed
// labels and the search text with it.
constexpr std::string_view categoryWord(Category category)
{
    switch (category) {
    // Empty, so itemCategory gives an empty view for a placeholder; composeLabel tests for the
    // category itself and leaves the brackets out.
    case Category::Placeholder: return "";
    case Category::AbilitySupport: return "Ability Support";
    case Category::IdentificationItem: return "Identification Item";
    case Category::BattleHealingItem: return "Battle/Healing Item";
    case Category::Accessory: return "Accessory";
    case Category::SellableItem: return "Sellable Item";
    case Category::HeadArmor: return "Head Armor";
    case Category::FailureItem: return "Failure Item";
    case Category::SkillLearningBook: return "Skill-Learning Book";
    case Category::MiscItem: return "Misc. Item";
    case Category::Food: return "Food";
    case Category::Sword: return "Sword";
    case Category::TwoHandSword: return "Two-Hand Sword";
    case Category::ThrowingDagger: return "Throwing Dagger";
    // The irregular labels of 15C and 172 carry this word in their own text, as that of 00C does
    // "Ability Support"; a change to either word has to be made there too.
    case Category::Knuckle: return "Knuckle";
    case Category::SpearStaff: return "Spear/Staff";
    case Category::Bow: return "Bow";
    case Category::Orb: return "Orb";
    case Category::Rod: return "Rod";
    case Category::BodyArmor: return "Body Armor";
    case Category::Shield: return "Shield";
    case Category::LegArmor: return "Leg Armor";
    case Category::MultiUserSword: return "Multi-User Sword";
    case Category::MultiUserRod: return "Multi-User Rod";
    }
    // Reached only by a value with no case above. The switch has no default, so that a compiler
    // can warn about a forgotten enumerator; without that warning, its items would be labelled
    // with an empty pair of brackets.
    return "";
}

// One item as the table stores it. The name is a view of a literal, which lets the whole table be
// a compile-time constant that needs no building at start-up and no freeing.
struct ItemRow {
    // The full code, bank flag included. It repeats the row's place in the table, which lets
    // rowsInCodeOrder check the order, and composeLabel takes the label's two digits from it.
    int code;
    // Never empty, which rowsInCodeOrder checks, but not unique: "[Dummy]" and "?Weapon" stand in
    // many rows, so a name cannot be turned back into a code. A name may hold brackets of its own,
    // as "Rice Balls (3)" does, so the first bracket in a label does not always open the category.
    std::string_view name;
    // Kept as a value and not as text, so the words are spelled in one place and a mistyped
    // category does not compile.
    Category category;
};

using enum Category;

// One row per item code, in code order. Codes 100 to 1FF carry the bank flag;
// their labels number from "00" again, so the code column is the only place
// that tells the two halves apart.
constexpr std::array<ItemRow, kItemCodeCount> kItems{{
    {0x000, "[Nothing]", Placeholder},
    {0x001, "Whetstone Kit", AbilitySupport},
    {0x002, "Tinker's Pliers", AbilitySupport},
    {0x003, "Alchemy Retort", AbilitySupport},
    {0x004, "Mortar and Pestle", AbilitySupport},
    {0x005, "Sewing Needle Set", AbilitySupport},
    {0x006, "Cook's Knife Roll", AbilitySupport},
    {0x007, "Carving Chisel", AbilitySupport},
    {0x008, "Goldsmith's Tongs", AbilitySupport},
    {0x009, "Jeweler's Loupe", AbilitySupport},
    {0x00A, "Quill and Inkhorn", AbilitySupport},
    {0x00B, "Blank Canvas", AbilitySupport},
    {0x00C, "Spectacles", AbilitySupport},
    {0x00D, "Larkspur Lute", AbilitySupport},
    {0x00E, "Willow Flute", AbilitySupport},
    {0x00F, "Hand Drum", AbilitySupport},
    {0x010, "Fishing Pole", AbilitySupport},
    {0x011, "Lockpick Roll", AbilitySupport},
    {0x012, "Herbalist's Sickle", AbilitySupport},
    {0x013, "Mapmaker's Compass", AbilitySupport},
    {0x014, "Star Chart", AbilitySupport},
    {0x015, "Brass Spyglass", AbilitySupport},
    {0x016, "Scribe's Lectern", AbilitySupport},
    {0x017, "Potter's Wheel", AbilitySupport},
    {0x018, "Glassblower's Pipe", AbilitySupport},
    {0x019, "Forge Bellows", AbilitySupport},
    {0x01A, "Anvil Stone", AbilitySupport},
    {0x01B, "Tanner's Scraper", AbilitySupport},
    {0x01C, "Weaving Shuttle", AbilitySupport},
    {0x01D, "Copper Cauldron", AbilitySupport},
    {0x01E, "Dowsing Twig", AbilitySupport},
    {0x01F, "Meditation Bell", AbilitySupport},
    {0x020, "Prayer Beads", AbilitySupport},
    {0x021, "Tuning Fork", AbilitySupport},
    {0x022, "Etching Needle", AbilitySupport},
    {0x023, "Bookbinder's Awl", AbilitySupport},
    {0x024, "Apothecary Scales", AbilitySupport},
    {0x025, "Enchanter's Chalk", AbilitySupport},
    {0x026, "Runic Stylus", AbilitySupport},
    {0x027, "Pocket Sundial", AbilitySupport},
    {0x028, "Tinderbox", AbilitySupport},
    {0x029, "Gilder's Brush", AbilitySupport},
    {0x02A, "Sculptor's Mallet", AbilitySupport},
    {0x02B, "?Weapon", IdentificationItem},
    {0x02C, "?Weapon", IdentificationItem},
    {0x02D, "?Weapon", IdentificationItem},
    {0x02E, "?Weapon", IdentificationItem},
    {0x02F, "?Weapon", IdentificationItem},
    {0x030, "?Weapon", IdentificationItem},
    {0x031, "?Weapon", IdentificationItem},
    {0x032, "?Weapon", IdentificationItem},
    {0x033, "?Weapon", IdentificationItem},
    {0x034, "?Weapon", IdentificationItem},
    {0x035, "?Weapon", IdentificationItem},
    {0x036, "?Weapon", IdentificationItem},
    {0x037, "?Weapon", IdentificationItem},
    {0x038, "?Weapon", IdentificationItem},
    {0x039, "?Weapon", IdentificationItem},
    {0x03A, "?Weapon", IdentificationItem},
    {0x03B, "?Weapon", IdentificationItem},
    {0x03C, "?Weapon", IdentificationItem},
    {0x03D, "?Weapon", IdentificationItem},
    {0x03E, "?Weapon", IdentificationItem},
    {0x03F, "?Weapon", IdentificationItem},
    {0x040, "?Weapon", IdentificationItem},
    {0x041, "?Weapon", IdentificationItem},
    {0x042, "?Weapon", IdentificationItem},
    {0x043, "?Weapon", IdentificationItem},
    {0x044, "?Guard", IdentificationItem},
    {0x045, "?Guard", IdentificationItem},
    {0x046, "?Guard", IdentificationItem},
    {0x047, "?Guard", IdentificationItem},
    {0x048, "?Guard", IdentificationItem},
    {0x049, "?Guard", IdentificationItem},
    {0x04A, "?Guard", IdentificationItem},
    {0x04B, "?Guard", IdentificationItem},
    {0x04C, "?Guard", IdentificationItem},
    {0x04D, "?Guard", IdentificationItem},
    {0x04E, "?Guard", IdentificationItem},
    {0x04F, "?Guard", IdentificationItem},
    {0x050, "?Guard", IdentificationItem},
    {0x051, "?Guard", IdentificationItem},
    {0x052, "?Guard", IdentificationItem},
    {0x053, "?Item", IdentificationItem},
    {0x054, "?Item", IdentificationItem},
    {0x055, "?Item", IdentificationItem},
    {0x056, "?Item", IdentificationItem},
    {0x057, "?Item", IdentificationItem},
    {0x058, "?Item", IdentificationItem},
    {0x059, "?Item", IdentificationItem},
    {0x05A, "?Item", IdentificationItem},
    {0x05B, "?Item", IdentificationItem},
    {0x05C, "?Item", IdentificationItem},
    {0x05D, "?Item", IdentificationItem},
    {0x05E, "?Item", IdentificationItem},
    {0x05F, "?Item", IdentificationItem},
    {0x060, "?Item", IdentificationItem},
    {0x061, "?Item", IdentificationItem},
    {0x062, "?Gem", IdentificationItem},
    {0x063, "?Gem", IdentificationItem},
    {0x064, "?Gem", IdentificationItem},
    {0x065, "?Gem", IdentificationItem},
    {0x066, "?Gem", IdentificationItem},
    {0x067, "?Gem", IdentificationItem},
    {0x068, "?Gem", IdentificationItem},
    {0x069, "?Jewelry", IdentificationItem},
    {0x06A, "?Jewelry", IdentificationItem},
    {0x06B, "?Jewelry", IdentificationItem},
    {0x06C, "?Jewelry", IdentificationItem},
    {0x06D, "?Jewelry", IdentificationItem},
    {0x06E, "?Jewelry", IdentificationItem},
    {0x06F, "?Jewelry", IdentificationItem},
    {0x070, "?Jewelry", IdentificationItem},
    {0x071, "?Jewelry", IdentificationItem},
    {0x072, "?Jewelry", IdentificationItem},
    {0x073, "?Herb", IdentificationItem},
    {0x074, "?Herb", IdentificationItem},
    {0x075, "?Herb", IdentificationItem},
    {0x076, "?Herb", IdentificationItem},
    {0x077, "?Herb", IdentificationItem},
    {0x078, "?Food", IdentificationItem},
    {0x079, "?Food", IdentificationItem},
    {0x07A, "?Food", IdentificationItem},
    {0x07B, "?Food", IdentificationItem},
    {0x07C, "?Food", IdentificationItem},
    {0x07D, "?Food", IdentificationItem},
    {0x07E, "?Food", IdentificationItem},
    {0x07F, "Bitterleaf Tonic", BattleHealingItem},
    {0x080, "Healing Draught", BattleHealingItem},
    {0x081, "Greater Draught", BattleHealingItem},
    {0x082, "Grand Restorative", BattleHealingItem},
    {0x083, "Mana Cordial", BattleHealingItem},
    {0x084, "Deep Mana Cordial", BattleHealingItem},
    {0x085, "Revival Tincture", BattleHealingItem},
    {0x086, "Lifespring Water", BattleHealingItem},
    {0x087, "Antidote Vial", BattleHealingItem},
    {0x088, "Clearsight Drops", BattleHealingItem},
    {0x089, "Waking Salts", BattleHealingItem},
    {0x08A, "Thawing Ointment", BattleHealingItem},
    {0x08B, "Calming Incense", BattleHealingItem},
    {0x08C, "Stoneskin Balm", BattleHealingItem},
    {0x08D, "Purifying Ash", BattleHealingItem},
    {0x08E, "Cure-All Syrup", BattleHealingItem},
    {0x08F, "Fire Flask", BattleHealingItem},
    {0x090, "Frost Flask", BattleHealingItem},
    {0x091, "Thunder Jar", BattleHealingItem},
    {0x092, "Smoke Bomb", BattleHealingItem},
    {0x093, "Blast Powder", BattleHealingItem},
    {0x094, "Caltrop Pouch", BattleHealingItem},
    {0x095, "Sleeping Dust", BattleHealingItem},
    {0x096, "Blinding Powder", BattleHealingItem},
    {0x097, "Venom Dart Pack", BattleHealingItem},
    {0x098, "Strength Tonic", BattleHealingItem},
    {0x099, "Ironhide Potion", BattleHealingItem},
    {0x09A, "Swiftfoot Draught", BattleHealingItem},
    {0x09B, "Focus Tea", BattleHealingItem},
    {0x09C, "Warding Scroll", BattleHealingItem},
    {0x09D, "[Dummy]", Placeholder},
    {0x09E, "Banishing Scroll", BattleHealingItem},
    {0x09F, "Lightning Scroll", BattleHealingItem},
    {0x0A0, "Blessed Bandage", BattleHealingItem},
    {0x0A1, "[Dummy]", Placeholder},
    {0x0A2, "Copper Ring", Accessory},
    {0x0A3, "Silver Ring", Accessory},
    {0x0A4, "Gold Ring", Accessory},
    {0x0A5, "Ruby Ring", Accessory},
    {0x0A6, "Sapphire Ring", Accessory},
    {0x0A7, "Emerald Ring", Accessory},
    {0x0A8, "Topaz Ring", Accessory},
    {0x0A9, "Onyx Ring", Accessory},
    {0x0AA, "Moonstone Ring", Accessory},
    {0x0AB, "Signet Ring", Accessory},
    {0x0AC, "Ring of Vigor", Accessory},
    {0x0AD, "Ring of Warding", Accessory},
    {0x0AE, "Bone Amulet", Accessory},
    {0x0AF, "Jade Amulet", Accessory},
    {0x0B0, "Amber Amulet", Accessory},
    {0x0B1, "Coral Pendant", Accessory},
    {0x0B2, "Pearl Pendant", Accessory},
    {0x0B3, "Locket of Memory", Accessory},
    {0x0B4, "Sun Medallion", Accessory},
    {0x0B5, "Gold Nugget", SellableItem},
    {0x0B6, "Silver Ingot", SellableItem},
    {0x0B7, "Moon Medallion", Accessory},
    {0x0B8, "Leather Cap", HeadArmor},
    {0x0B9, "Feathered Hat", HeadArmor},
    {0x0BA, "Black Pearl", SellableItem},
    {0x0BB, "Ancient Coin", SellableItem},
    {0x0BC, "Ivory Carving", SellableItem},
    {0x0BD, "Star Medallion", Accessory},
    {0x0BE, "Beaded Bracelet", Accessory},
    {0x0BF, "Iron Bangle", Accessory},
    {0x0C0, "Silver Bangle", Accessory},
    {0x0C1, "Charm Bracelet", Accessory},
    {0x0C2, "Garnet Earring", Accessory},
    {0x0C3, "Opal Earring", Accessory},
    {0x0C4, "Feather Brooch", Accessory},
    {0x0C5, "Rose Brooch", Accessory},
    {0x0C6, "Thistle Brooch", Accessory},
    {0x0C7, "Lucky Coin", Accessory},
    {0x0C8, "Rabbit's Foot", Accessory},
    {0x0C9, "Four-Leaf Clover", Accessory},
    {0x0CA, "Elixir of Quillmoor", BattleHealingItem},
    {0x0CB, "Wizard's Hat", HeadArmor},
    {0x0CC, "Hunter's Belt", Accessory},
    {0x0CD, "Traveler's Sash", Accessory},
    {0x0CE, "Bent Trinket", FailureItem},
    {0x0CF, "Wind Anklet", Accessory},
    {0x0D0, "Cat's Eye Charm", Accessory},
    {0x0D1, "Cracked Gem Setting", FailureItem},
    {0x0D2, "Tangled Yarn", FailureItem},
    {0x0D3, "Smudged Painting", FailureItem},
    {0x0D4, "Smithing Primer", SkillLearningBook},
    {0x0D5, "Alchemy Primer", SkillLearningBook},
    {0x0D6, "Cookery Manual", SkillLearningBook},
    {0x0D7, "Tailoring Manual", SkillLearningBook},
    {0x0D8, "Jewelcraft Treatise", SkillLearningBook},
    {0x0D9, "Herb Lore Tome", SkillLearningBook},
    {0x0DA, "Songbook of Larkspur", SkillLearningBook},
    {0x0DB, "Painting Folio", SkillLearningBook},
    {0x0DC, "Scribe's Handbook", SkillLearningBook},
    {0x0DD, "Angler's Almanac", SkillLearningBook},
    {0x0DE, "Lockcraft Notes", SkillLearningBook},
    {0x0DF, "Cartography Atlas", SkillLearningBook},
    {0x0E0, "Stargazer's Tome", SkillLearningBook},
    {0x0E1, "Clockwork Manual", SkillLearningBook},
    {0x0E2, "Sculpting Folio", SkillLearningBook},
    {0x0E3, "Battle Tactics Codex", SkillLearningBook},
    {0x0E4, "Iron Ore", MiscItem},
    {0x0E5, "Silver Ore", MiscItem},
    {0x0E6, "Mithril Ore", MiscItem},
    {0x0E7, "Raw Crystal", MiscItem},
    {0x0E8, "Oak Timber", MiscItem},
    {0x0E9, "Linen Bolt", MiscItem},
    {0x0EA, "Silk Thread", MiscItem},
    {0x0EB, "Blank Parchment", MiscItem},
    {0x0EC, "Ink Pot", MiscItem},
    {0x0ED, "Glass Bead", MiscItem},
    {0x0EE, "Lamp Oil", MiscItem},
    {0x0EF, "Red Apple", Food},
    {0x0F0, "Ripe Pear", Food},
    {0x0F1, "Plum", Food},
    {0x0F2, "Wild Berries", Food},
    {0x0F3, "Fresh Bread", Food},
    {0x0F4, "Rye Loaf", Food},
    {0x0F5, "Honey Cake", Food},
    {0x0F6, "Cheese Wedge", Food},
    {0x0F7, "Boiled Egg", Food},
    {0x0F8, "Smoked Ham", Food},
    {0x0F9, "Roast Chicken", Food},
    {0x0FA, "Grilled Trout", Food},
    {0x0FB, "Salted Cod", Food},
    {0x0FC, "Mushroom Soup", Food},
    {0x0FD, "Onion Stew", Food},
    {0x0FE, "Lentil Pottage", Food},
    {0x0FF, "Meat Pie", Food},
    {0x100, "Apple Tart", Food},
    {0x101, "Berry Pie", Food},
    {0x102, "Pumpkin Soup", Food},
    {0x103, "Herb Omelette", Food},
    {0x104, "Rice Balls (3)", Food},
    {0x105, "Fried Noodles", Food},
    {0x106, "Sausage Roll", Food},
    {0x107, "Venison Steak", Food},
    {0x108, "Oat Porridge", Food},
    {0x109, "Corn Fritter", Food},
    {0x10A, "Jug of Milk", Food},
    {0x10B, "Spiced Cider", Food},
    {0x10C, "Mint Tea", Food},
    {0x10D, "Plum Wine", Food},
    {0x10E, "Butter Biscuit", Food},
    {0x10F, "Sugar Candy", Food},
    {0x110, "Lamb Skewer", Food},
    {0x111, "Fish Chowder", Food},
    {0x112, "Garden Salad", Food},
    {0x113, "Cocoa Truffle", Food},
    {0x114, "Field Dressing", BattleHealingItem},
    {0x115, "Herbal Poultice", BattleHealingItem},
    {0x116, "Sunroot Extract", BattleHealingItem},
    {0x117, "Moonpetal Essence", BattleHealingItem},
    {0x118, "Starlight Elixir", BattleHealingItem},
    {0x119, "Dragonblood Serum", BattleHealingItem},
    {0x11A, "Ashen Grenade", BattleHealingItem},
    {0x11B, "Holy Water", BattleHealingItem},
    {0x11C, "Spirit Salts", BattleHealingItem},
    {0x11D, "Empty Bottle", MiscItem},
    {0x11E, "Hemp Rope", MiscItem},
    {0x11F, "Old Lantern", MiscItem},
    {0x120, "Rusty Key", MiscItem},
    {0x121, "Brass Key", MiscItem},
    {0x122, "Sealed Letter", MiscItem},
    {0x123, "Faded Map", MiscItem},
    {0x124, "Music Box", MiscItem},
    {0x125, "Bird Cage", MiscItem},
    {0x126, "Wooden Doll", MiscItem},
    {0x127, "Glass Marble", MiscItem},
    {0x128, "Royal Pass", MiscItem},
    {0x129, "Ferry Token", MiscItem},
    {0x12A, "Tin Whistle", MiscItem},
    {0x12B, "Warding Talisman", Accessory},
    {0x12C, "Mirror Charm", Accessory},
    {0x12D, "Wolf Tooth Necklace", Accessory},
    {0x12E, "Shell Necklace", Accessory},
    {0x12F, "Tempest Bottle", BattleHealingItem},
    {0x130, "Quake Stone", BattleHealingItem},
    {0x131, "Vial of Dawn", BattleHealingItem},
    {0x132, "[Dummy]", Placeholder},
    {0x133, "[Dummy]", Placeholder},
    {0x134, "Short Sword", Sword},
    {0x135, "Long Sword", Sword},
    {0x136, "Broadsword", Sword},
    {0x137, "Sabre", Sword},
    {0x138, "Rapier", Sword},
    {0x139, "Falchion", Sword},
    {0x13A, "Scimitar", Sword},
    {0x13B, "Cutlass", Sword},
    {0x13C, "Estoc", Sword},
    {0x13D, "Silver Sword", Sword},
    {0x13E, "Knight's Blade", Sword},
    {0x13F, "Runed Sword", Sword},
    {0x140, "Mithril Sword", Sword},
    {0x141, "[Dummy]", Placeholder},
    {0x142, "Greatsword", TwoHandSword},
    {0x143, "Claymore", TwoHandSword},
    {0x144, "Zweihander", TwoHandSword},
    {0x145, "Bastard Sword", TwoHandSword},
    {0x146, "Iron Cleaver", TwoHandSword},
    {0x147, "Executioner's Blade", TwoHandSword},
    {0x148, "War Blade", TwoHandSword},
    {0x149, "Steel Greatsword", TwoHandSword},
    {0x14A, "Headsman's Sword", TwoHandSword},
    {0x14B, "Giant's Edge", TwoHandSword},
    {0x14C, "Crimson Claymore", TwoHandSword},
    {0x14D, "Runed Greatsword", TwoHandSword},
    {0x14E, "Dragonbone Blade", TwoHandSword},
    {0x14F, "Mithril Claymore", TwoHandSword},
    {0x150, "Throwing Knife", ThrowingDagger},
    {0x151, "Iron Kunai", ThrowingDagger},
    {0x152, "Steel Dirk", ThrowingDagger},
    {0x153, "Balanced Stiletto", ThrowingDagger},
    {0x154, "Feather Dart", ThrowingDagger},
    {0x155, "Bone Knife", ThrowingDagger},
    {0x156, "Crescent Knife", ThrowingDagger},
    {0x157, "Silver Throwing Knife", ThrowingDagger},
    {0x158, "Brass Knuckles", Knuckle},
    {0x159, "Iron Knuckles", Knuckle},
    {0x15A, "Spiked Gauntlet", Knuckle},
    {0x15B, "Bear Claw", Knuckle},
    {0x15C, "Cat Fang", Knuckle},
    {0x15D, "[Dummy]", Placeholder},
    {0x15E, "Oak Staff", SpearStaff},
    {0x15F, "Quarterstaff", SpearStaff},
    {0x160, "Iron Spear", SpearStaff},
    {0x161, "Pike", SpearStaff},
    {0x162, "Halberd", SpearStaff},
    {0x163, "Short Bow", Bow},
    {0x164, "Hunting Bow", Bow},
    {0x165, "Long Bow", Bow},
    {0x166, "Composite Bow", Bow},
    {0x167, "Crossbow", Bow},
    {0x168, "[Dummy]", Placeholder},
    {0x169, "Frostbrand", Sword},
    {0x16A, "Trident", SpearStaff},
    {0x16B, "Thunderclap", TwoHandSword},
    {0x16C, "Stormcaller", Sword},
    {0x16D, "Crystal Choker", Accessory},
    {0x16E, "Tiger Claw", Knuckle},
    {0x16F, "Viper Fang Knife", ThrowingDagger},
    {0x170, "Crystal Orb", Orb},
    {0x171, "Glaive", SpearStaff},
    {0x172, "Q Power Punch", Knuckle},
    {0x173, "Snapped Blade", FailureItem},
    {0x174, "Warped Ingot", FailureItem},
    {0x175, "[Dummy]", Placeholder},
    {0x176, "Sunblade", Sword},
    {0x177, "Moonblade", Sword},
    {0x178, "Starfall Sword", Sword},
    {0x179, "Wyrmslayer", Sword},
    {0x17A, "Earthsplitter", TwoHandSword},
    {0x17B, "Titan's Edge", TwoHandSword},
    {0x17C, "Doomcleaver", TwoHandSword},
    {0x17D, "Glacier Fang", TwoHandSword},
    {0x17E, "Hawk Talon", ThrowingDagger},
    {0x17F, "Shadow Needle", ThrowingDagger},
    {0x180, "Whisperblade", ThrowingDagger},
    {0x181, "Ash Rod", Rod},
    {0x182, "Ember Rod", Rod},
    {0x183, "Sapphire Rod", Rod},
    {0x184, "Steel Fist", Knuckle},
    {0x185, "Thunder Fist", Knuckle},
    {0x186, "Dragon Claw", Knuckle},
    {0x187, "Mithril Knuckles", Knuckle},
    {0x188, "Partisan", SpearStaff},
    {0x189, "Holy Lance", SpearStaff},
    {0x18A, "Sage's Staff", SpearStaff},
    {0x18B, "Dragoon Spear", SpearStaff},
    {0x18C, "Storm Pike", SpearStaff},
    {0x18D, "Yew Warbow", Bow},
    {0x18E, "Windsong Bow", Bow},
    {0x18F, "Heavy Arbalest", Bow},
    {0x190, "Starshot Bow", Bow},
    {0x191, "[Dummy]", Placeholder},
    {0x192, "Cloth Tunic", BodyArmor},
    {0x193, "Padded Vest", BodyArmor},
    {0x194, "Leather Armor", BodyArmor},
    {0x195, "Studded Leather", BodyArmor},
    {0x196, "Hide Jerkin", BodyArmor},
    {0x197, "Chain Shirt", BodyArmor},
    {0x198, "Ring Mail", BodyArmor},
    {0x199, "Scale Mail", BodyArmor},
    {0x19A, "Bronze Cuirass", BodyArmor},
    {0x19B, "Iron Breastplate", BodyArmor},
    {0x19C, "Brigandine", BodyArmor},
    {0x19D, "Banded Mail", BodyArmor},
    {0x19E, "Steel Plate", BodyArmor},
    {0x19F, "Silver Mail", BodyArmor},
    {0x1A0, "Mage's Robe", BodyArmor},
    {0x1A1, "Silk Robe", BodyArmor},
    {0x1A2, "Monk's Habit", BodyArmor},
    {0x1A3, "Ranger's Coat", BodyArmor},
    {0x1A4, "Mithril Mail", BodyArmor},
    {0x1A5, "Bronze Helm", HeadArmor},
    {0x1A6, "Iron Helm", HeadArmor},
    {0x1A7, "Silver Circlet", HeadArmor},
    {0x1A8, "Steel Sallet", HeadArmor},
    {0x1A9, "Knight's Helm", HeadArmor},
    {0x1AA, "Wooden Buckler", Shield},
    {0x1AB, "Round Shield", Shield},
    {0x1AC, "Kite Shield", Shield},
    {0x1AD, "Tower Shield", Shield},
    {0x1AE, "Straw Sandals", LegArmor},
    {0x1AF, "Leather Boots", LegArmor},
    {0x1B0, "Riding Boots", LegArmor},
    {0x1B1, "Hunter's Boots", LegArmor},
    {0x1B2, "Chain Leggings", LegArmor},
    {0x1B3, "Iron Greaves", LegArmor},
    {0x1B4, "Steel Greaves", LegArmor},
    {0x1B5, "Silk Slippers", LegArmor},
    {0x1B6, "Silver Greaves", LegArmor},
    {0x1B7, "Mithril Greaves", LegArmor},
    {0x1B8, "Winged Boots", LegArmor},
    {0x1B9, "Crystal Mail", BodyArmor},
    {0x1BA, "Dragon Scale Armor", BodyArmor},
    {0x1BB, "Knight's Plate", BodyArmor},
    {0x1BC, "Shadow Garb", BodyArmor},
    {0x1BD, "Sacred Vestment", BodyArmor},
    {0x1BE, "Royal Robe", BodyArmor},
    {0x1BF, "Starweave Robe", BodyArmor},
    {0x1C0, "[Dummy]", Placeholder},
    {0x1C1, "Horned Helm", HeadArmor},
    {0x1C2, "Mithril Helm", HeadArmor},
    {0x1C3, "Crystal Tiara", HeadArmor},
    {0x1C4, "Dragon Helm", HeadArmor},
    {0x1C5, "Hood of Shadows", HeadArmor},
    {0x1C6, "Sun Crown", HeadArmor},
    {0x1C7, "Stormwarden Helm", HeadArmor},
    {0x1C8, "[Dummy]", Placeholder},
    {0x1C9, "Dragon Greaves", LegArmor},
    {0x1CA, "Knight's Sabatons", LegArmor},
    {0x1CB, "Shadow Treads", LegArmor},
    {0x1CC, "Sacred Greaves", LegArmor},
    {0x1CD, "[Dummy]", Placeholder},
    {0x1CE, "[Dummy]", Placeholder},
    {0x1CF, "[Dummy]", Placeholder},
    {0x1D0, "[Dummy]", Placeholder},
    {0x1D1, "[Dummy]", Placeholder},
    {0x1D2, "[Dummy]", Placeholder},
    {0x1D3, "Silver Shield", Shield},
    {0x1D4, "Mirror Shield", Shield},
    {0x1D5, "Mithril Shield", Shield},
    {0x1D6, "Dragon Shield", Shield},
    {0x1D7, "Aegis of Dawn", Shield},
    {0x1D8, "[Dummy]", Placeholder},
    {0x1D9, "[Dummy]", Placeholder},
    {0x1DA, "[Dummy]", Placeholder},
    {0x1DB, "[Dummy]", Placeholder},
    {0x1DC, "Orb of Twilight", Orb},
    {0x1DD, "Everburning Ember", Accessory},
    {0x1DE, "Dragon Scale Charm", Accessory},
    {0x1DF, "[Dummy]", Placeholder},
    {0x1E0, "Blade of Quillmoor", Sword},
    {0x1E1, "Dawnbringer", Sword},
    {0x1E2, "Skybreaker", TwoHandSword},
    {0x1E3, "Kingsbane", TwoHandSword},
    {0x1E4, "Star Dagger", ThrowingDagger},
    {0x1E5, "Comet Shard", ThrowingDagger},
    {0x1E6, "Titan Grip", Knuckle},
    {0x1E7, "Phoenix Fist", Knuckle},
    {0x1E8, "Skypiercer", SpearStaff},
    {0x1E9, "Worldtree Staff", SpearStaff},
    {0x1EA, "Fist of Quillmoor", Knuckle},
    {0x1EB, "Lance of Dawn", SpearStaff},
    {0x1EC, "Master Artisan's Kit", AbilitySupport},
    {0x1ED, "Muddy Potion", FailureItem},
    {0x1EE, "Twinsoul Blade", MultiUserSword},
    {0x1EF, "Phoenix Mail", BodyArmor},
    {0x1F0, "Kinship Rod", MultiUserRod},
    {0x1F1, "Archmage's Robe", BodyArmor},
    {0x1F2, "Angel Feather", Accessory},
    {0x1F3, "Armor of Quillmoor", BodyArmor},
    {0x1F4, "Celestial Raiment", BodyArmor},
    {0x1F5, "[Dummy]", Placeholder},
    {0x1F6, "[Dummy]", Placeholder},
    {0x1F7, "Lodestone Charm", Accessory},
    {0x1F8, "Moonlit Sigil", MiscItem},
    {0x1F9, "Fellowship Sword", MultiUserSword},
    {0x1FA, "Quillmoor Seal", MiscItem},
    {0x1FB, "Royal Banquet Platter", Food},
    {0x1FC, "Seal of the Quill", Accessory},
    {0x1FD, "Band of Seven Stars", Accessory},
    {0x1FE, "Heart of Greymere", Accessory},
    {0x1FF, "Crown Jewel (Replica)", Accessory},
}};

// Checks the table that row() indexes without looking at the code. If the rows for 0B7 and 0B8
// changed places, the loop would meet code 0B8 at index 183, which is 0B7, and give false.
constexpr bool rowsInCodeOrder()
{
    for (int code = 0; code < kItemCodeCount; ++code) {
        const auto& row = kItems[static_cast<std::size_t>(code)];
        // The name test catches what the code test cannot. A row left out at the end is filled
        // with zeros: its code 0 already differs from its index, but a row 000 without a name
        // would pass on its code alone.
        if (row.code != code || row.name.empty()) return false;
    }
    return true;
}
// Stops the build, since a misplaced row would otherwise show up only as wrong names for items.
// Adding, removing or moving a row therefore means keeping the codes without a gap from 000 to the
// last one.
static_assert(rowsInCodeOrder(), "the item table needs exactly one named row per code, in code order");

// Three labels depart from the pattern: one lacks its closing parenthesis and
// ends in a space, two have a doubled space before the category. They are part
// of the fixed catalogue, so they are kept exactly as they stand rather than
// tidied up; their rows above still give the plain name and category.
struct IrregularLabel {
    // The full code and not the two digits the label shows: 15C is "Cat Fang", while 05C, which
    // also shows as 5C, is an identification item and must keep its composed label.
    int code;
    // The whole label, number included. It replaces the composed text and is not joined to it, so
    // a change to the row's name or category does not reach it.
    std::string_view label;
};

// The count has to match the entries. A larger one would leave an entry of zeros, with code 0 and
// an empty label, and composeLabelOf would then give item 000 an empty label.
constexpr std::array<IrregularLabel, 3> kIrregularLabels{{
    {0x00C, "0C - Spectacles (Ability Support "},
    {0x15C, "5C - Cat Fang  (Knuckle)"},
    {0x172, "72 - Q Power Punch  (Knuckle)"},
}};

// Plain indexing, which works because the static_assert above holds each row to its own index.
// There is no range check, so the code must lie between 0 and kItemCodeCount - 1; a negative one
// turns into a huge index. The reference points into the constant table and stays valid.
const ItemRow& row(int code) { return kItems[static_cast<std::size_t>(code)]; }

// Joins the low byte in hex, the name and the bracketed category. Code 1FB is 507, whose low byte
// is 251: 251 / 16 is 15, or F, and 251 % 16 is 11, or B, so the label is "FB - Royal Banquet
// Platter (Food)". Code 0FB begins with the same two digits, as "FB - Salted Cod (Food)", so the
// number in a label does not identify an item by itself.
std::string composeLabel(const ItemRow& item)
{
    static constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    // Drops the bank flag: 100 and 000 both give 0. The result stays within 0 to 255, so each half
    // of it is a valid index into the sixteen digits.
    const int lowByte = item.code % 256;
    // The braces make a string of these two characters; with round brackets the first would be
    // taken as a count and the second as the character to repeat. Both digits are always written,
    // so code 00A starts with "0A".
    std::string label{kHexDigits[static_cast<std::size_t>(lowByte / 16)],
                      kHexDigits[static_cast<std::size_t>(lowByte % 16)]};
    label += " - ";
    label += item.name;
    // A placeholder ends after its name, as in "9D - [Dummy]", with no space or empty brackets
    // behind it.
    if (item.category != Placeholder) {
        label += " (";
        label += categoryWord(item.category);
        label += ')';
    }
    return label;
}

}  // namespace

namespace {

// The fixed labels come first, because their rows would compose too, only with the usual spacing
// and brackets: for 00C the row would give "0C - Spectacles (Ability Support)", where the
// catalogue's label ends in a space. Anything that needs a label has to come through here and not
// call composeLabel directly.
std::string composeLabelOf(int code)
{
    for (const auto& irregular : kIrregularLabels) {
        if (irregular.code == code) return std::string(irregular.label);
    }
    return composeLabel(row(code));
}

// Labels are made as they are first asked for: a command that names a few
// items composes only those, and the whole table is made once when a list or
// the search wants it.
struct Labels {
    // Indexed by code. An entry is an empty string until its bit in `made` is set, so it should be
    // read through itemLabel or itemLabels, which fill it first.
    std::array<std::string, kItemCodeCount> text;
    // One bit per code, set once its text is in place. Being a bitset, it can tell in one call
    // whether the whole table is done.
    std::bitset<kItemCodeCount> made;
};

// The one store behind itemLabel, itemLabels and searchText. It is made at the first call, so it
// is ready even for a caller that runs while other static objects are still being set up.
Labels& labels()
{
    // The language lets only one thread construct this, but the filling that follows takes no
    // lock, so callers on several threads have to take turns.
    static Labels held;
    return held;
}

}  // namespace

// Completes the store and hands out the array itself, not a copy. The reference stays good between
// calls, and labels made earlier keep their place and text, so it can be mixed freely with
// itemLabel.
const std::array<std::string, kItemCodeCount>& itemLabels()
{
    Labels& held = labels();
    // Once all bits are set, a call costs only this test.
    if (!held.made.all()) {
        // Called for its effect on the store; the returned reference is not needed. Codes asked
        // for before are passed over inside itemLabel, so no label is composed twice.
        for (int code = 0; code < kItemCodeCount; ++code) itemLabel(code);
    }
    return held.text;
}

// Composes the label at the first request for a code and returns the stored one from then on. The
// reference stays valid as others are filled, because the array never grows or moves and a
// finished entry is not written again. The code must be from 0 to 1FF: neither the bit nor the
// string is range-checked.
const std::string& itemLabel(int code)
{
    Labels& held = labels();
    const auto at = static_cast<std::size_t>(code);
    if (!held.made[at]) {
        held.text[at] = composeLabelOf(code);
        // Set after the text is stored: should composing throw for want of memory, the bit stays
        // clear and the next request tries again instead of returning an empty label.
        held.made[at] = true;
    }
    return held.text[at];
}

// The labels joined in code order, one to a line, so that a single search covers the whole
// catalogue. No label holds a line break, so the number of line breaks before a match is the
// item's code: after 12 of them stands "0C - Spectacles", code 00C. Text added at the front, or a
// label with a line break in it, would upset that count.
const std::string& searchText()
{
    // Built by the first call and kept, so later calls return the same string. That first call
    // also makes every label not yet asked for.
    static const auto text = [] {
        std::string joined;
        for (const auto& label : itemLabels()) {
            joined += label;
            // Added after the last label as well, so each line ends the same way and a search that
            // includes the line break cannot run past the end of one label into the next
            // unnoticed.
            joined += '\n';
        }
        return joined;
    }();
    return text;
}

// The plain name from the table, without number or category, and without the odd spacing of the
// irregular labels: 15C gives "Cat Fang". It composes nothing and leaves the label store alone.
// The view stays valid for the whole run; the code must be in range, as for row().
std::string_view itemName(int code) { return row(code).name; }

// The category's words without brackets, empty for a placeholder. They come from the row and not
// from the label, so 00C gives "Ability Support" although its label lacks the closing bracket. As
// with itemName, the code must be in range.
std::string_view itemCategory(int code) { return categoryWord(row(code).category); }

}  // namespace quillmoor::catalogue
