/*
 * Turns a CountryID into its table text.
 */
#include "src/catalogue/country_id.hpp"

namespace cadenza {

const char* ToString(CountryID id) {
  switch (id) {
    case CountryID::ALL: return "ALL";
    case CountryID::BR: return "BR";
    case CountryID::EN: return "EN";
    case CountryID::FR: return "FR";
    case CountryID::ID: return "ID";
    case CountryID::IN: return "IN";
    case CountryID::MX: return "MX";
    case CountryID::PH: return "PH";
    case CountryID::TH: return "TH";
    case CountryID::VN: return "VN";
  }
  // Reached only by a number cast to CountryID that matches no case, such as 42; it counts as ALL.
  return "ALL";
}

}  // namespace cadenza
