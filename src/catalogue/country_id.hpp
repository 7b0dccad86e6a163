#pragma once
// The catalogue's country; always ALL on devices. Member names are the texts of table MusicTable.
namespace cadenza {

enum class CountryID : int { ALL = 0, BR = 1, EN = 2, FR = 3, ID = 4, IN = 5, MX = 6, PH = 7, TH = 8, VN = 9 };

// The member's name: "ALL", "BR", ...
const char* ToString(CountryID id);

}  // namespace cadenza
