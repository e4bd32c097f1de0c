#pragma once
// Outbound store-page links of the taxi city's rate and more-games buttons.
// Settings, kept in one place so a release can point them elsewhere.
inline constexpr const char* kRateLink = "market://details?id=com.curbside.taxi";
inline constexpr const char* kMoreGamesLink = "market://search?q=pub:Curbside";
