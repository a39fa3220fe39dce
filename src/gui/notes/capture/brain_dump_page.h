// The Brain Dump page as the main window holds it: the tab over the
// window's stores, the activity monitor's engine and the window's hop to
// the GUI thread, and the reminder road (one per window) that the tab, the
// conversation and quick capture share.
#pragma once

#include <QWidget>

#include "gui/notes/capture/brain_dump_tab.h"
#include "gui/notes/capture/capture_road.h"

namespace orvane::gui::dashboard {
class PageHost;
}

namespace orvane::gui::capture {

// The window's reminder road, made on first use: a child of the window
// whose messages speak over it.  Making it connects the conversation's
// new messages to detection when the window has both the conversation and
// the reminder store.
CaptureRoad& capture_road(dashboard::PageHost& window);
// The road when it has been made, else null.
CaptureRoad* capture_road_of(dashboard::PageHost& window);

class CaptureActionsController;
class TopicNaming;
// The window's topic naming (its timer and its runs), made on first use.
TopicNaming& topic_naming(dashboard::PageHost& window);
// The window's topic pass (its frame arms it): a pass 20 s after the window
// is built.
void setup_brain_dump_topic_timer(dashboard::PageHost& window);
// The window's capture actions (edit, delete with undo, the bulk bar, the
// promotions), made on first use as a child of the window.
CaptureActionsController& capture_actions(dashboard::PageHost& window);

// The page builder of the Brain Dump page: its cards act through the
// window's capture actions and name their topics through its topic pass.
QWidget* make_brain_dump_tab(dashboard::PageHost& window);
// The window's tab, or null while it could not be built.
BrainDumpTab* brain_dump_tab_of(dashboard::PageHost& window);

}  // namespace orvane::gui::capture
