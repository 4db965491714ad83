#pragma once
// The layout check: reads the current runtime's scene as it stands (no
// frame is run, nothing is changed) and reports what a player would see as
// unfinished at the reference screen of 1080 x 1920:
//
//   text-overflow     a visible label whose text does not fit its rect (a word
//                     wider than the rect, which the window would break
//                     inside the word, or more lines than the rect is high);
//   text-edge         a visible label whose rect reaches past the screen or
//                     closer than `edgeMargin` to its edge (text drawn flush
//                     with the screen edge reads as clipped);
//   text-overlap      two visible labels whose text blocks overlap (unless
//                     the later one stands on an opaque picture drawn
//                     between them that covers the place: the earlier one
//                     is then out of sight);
//   press-overlap     two visible pressable objects whose rects overlap,
//                     unless one lies inside the other (a button on its panel);
//   press-through     with a modal panel open, a pressable object outside it
//                     that a press can still reach;
//   overlay-cover     a transient overlay named in LayoutOptions::overlays (a
//                     banner, a notice, a toast) that, while it shows, lies
//                     over a control or a label outside it.
//
// Terms. Visible: active in the hierarchy, not being destroyed, some opacity
// (colour alpha times canvas groups), and not wholly clipped away by a
// scroll area it lies in. Pressable: a visible, interactable Selectable
// (Button, Toggle, InputField) or an enabled touch area (BoxCollider2D),
// not under a canvas group that lets presses through. A modal panel: a
// pressable Selectable that takes the presses meant for what lies below it,
// either a veil whose rect covers the whole screen or a panel that holds
// pressable controls of its own (a sub-panel opened over a card); the last
// one in hierarchy (drawing) order is the topmost, and its subtree is the
// panel. With a modal open, only what lies inside the topmost one counts for
// the overlap rules, since it covers the rest. Press-through follows the
// engine's press path: at sample points over each outside pressable, the
// topmost interactable Selectable under the point must belong to the modal
// panel or be one of the panels it opened over (their veils take presses
// and do nothing). A control, for overlay-cover: a visible Selectable,
// interactable or not (a dimmed button is drawn, and may turn on while the
// overlay shows), or an enabled touch area.
//
// Text metrics: a conservative estimate, not the window's fonts (the suites
// run without SDL). Every label is measured with the advance widths of
// DejaVu Sans Bold (the wider of the two faces the window uses; units per
// em 2048, read from the font's hmtx table), plus half a pixel per glyph
// for the hinted advances' rounding, without kerning (DejaVu's kerning only
// narrows pairs); a line is 2384/2048 of the font size high (ascent plus
// descent, SDL_ttf's line skip). Lines break as the window breaks them:
// greedily at spaces, at '\n', and inside a word only when the word alone is
// wider than the rect. The window suite checks that the estimate is never
// narrower than what the window measures. Rich text is measured without its
// tags, at the largest <size=N> it contains. Input fields are left out
// (their text scrolls inside the field).
//
// Use, in any suite (tests/support is linked into all of them):
//
//   #include "support/LayoutCheck.h"
//   ... bring the scene into the state to check (open a panel) ...
//   const auto faults = TestSupport::CheckLayout();
//   EXPECT_TRUE(faults.empty()) << "leaderboard open\n" << TestSupport::Describe(faults);
//
// Run it once per panel state: open each panel in turn (and each state of
// it that shows other content) and check again. LayoutOptions::exempt takes
// object names whose faults a test accepts on purpose; say why beside it.
// Main thread; needs a current runtime (the main camera maps world points
// to the screen).

#include <string>
#include <string_view>
#include <vector>

namespace TestSupport {

struct LayoutOptions {
    // Labels keep this far from the screen's edges, in reference pixels.
    float edgeMargin = 8.0f;
    // Overlaps smaller than this in either direction are not reported, so
    // that rects that merely touch pass.
    float overlapTolerance = 1.0f;
    // Whether the text-overlap rule runs.
    bool checkTextOverlap = true;
    // Objects (by exact name) whose faults are accepted.
    std::vector<std::string> exempt;
    // Transient overlays (by exact name) that show for a moment over the
    // screen; while one shows it must leave every control and every label
    // outside it uncovered. One that is hidden, or under an open modal panel,
    // is not checked.
    std::vector<std::string> overlays;
};

struct LayoutFault {
    std::string rule;   // text-overflow, text-edge, text-overlap, press-overlap, press-through, overlay-cover
    std::string object; // the object at fault (for overlay-cover, the overlay)
    std::string other;  // the second object of an overlap, the modal panel or what an overlay covers; may be empty
    std::string detail;
};

// Every fault of the current scene, in hierarchy order.
std::vector<LayoutFault> CheckLayout(const LayoutOptions& options = {});
// One line per fault ("" for none), for a test's failure message.
std::string Describe(const std::vector<LayoutFault>& faults);

// ---- The text estimate, in reference pixels (for tests of the check).
struct TextEstimate {
    float width = 0.0f;  // the widest line
    float height = 0.0f; // all lines
    int lines = 0;
    bool wordTooWide = false; // some word alone is wider than the rect
};
// The advance of one line of `utf8` at `fontSize`, without breaking.
float EstimateLineWidth(std::string_view utf8, float fontSize);
// The height of one line at `fontSize`.
float EstimateLineHeight(float fontSize);
// `utf8` broken into lines of at most `width` as the window breaks them.
TextEstimate EstimateText(std::string_view utf8, float width, float fontSize);

} // namespace TestSupport
