#pragma once
// One wiring function per area, each in its own file; WireGameServices calls them all.
// Main thread only.

namespace cadenza {

void WireStartup();  // the start-up sequence's services (wire_startup.cpp)
void WirePlayer();   // player center, localisation and the catalogue's hooks (wire_player.cpp)
void WirePlay();     // the play screen's services (wire_play.cpp)
void WireLeaderboard();  // the leaderboard record uploads (wire_leaderboard.cpp)

}  // namespace cadenza
