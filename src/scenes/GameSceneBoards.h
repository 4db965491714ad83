#pragma once
// The game screen's boards: the wheel with its eight items, needle and
// highlight rings, the history strip, the result panel, the winner slots,
// the win pop-up, the player's floating win label, the bar of top winners,
// the leaderboard panel with both lists and the coin seller panel.
//
// Layout (reference pixels, origin bottom-left): history strip y 1690-1790,
// wheel centred at (540, 1330) within y 990-1670 with the captioned group
// badges on the left edge and the winner slots on the right edge, bar of top
// winners y 0-150; the result panel and the win pop-up are hidden overlays
// over the wheel, between the badges and the winner slots (the table stays
// in sight); the leaderboard and coin seller panels are hidden modal
// panels. Everything lives under one object, "GameBoards".

namespace Engine {
class GameObject;
}

namespace Scenes {

// Adds every board object of the game screen under `root` for build
// position `buildIndex` (1 or 2; they differ in look only). Call it after
// the table is built and before the screen's top covers (pause panel, exit
// popup), so its panels sit above the table and below those covers. It also
// wires what the table's components hold of the boards, when they are
// present under `root`: the timer's needle and wheel, the input handler's
// wheel controller, the table's win pop-up and coin seller list; and what
// the wheel controller holds of the table: the eight spots (by item name)
// and the bet manager.
void BuildGameBoards(Engine::GameObject* root, int buildIndex);

} // namespace Scenes
