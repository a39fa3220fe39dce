#include "planning/planning_access.h"

namespace orvane::planning {

const std::array<const char*, 10> PRINCIPLES{
    "Respect what is already fixed: reminders, alarms, block schedules, rule windows and time blocks already on a "
    "day. Plan around them, never on top of them.",
    "If you can also see the person's own calendar (Google Calendar, Outlook, or any other) through another "
    "connector in this conversation, read the days you are planning first and treat every event on it as fixed. "
    "Say in your note that you did, or that you could not see one.",
    "Put the hardest work in their best focus hours, and lighter work where they usually drift.",
    "Plan no more focused work in a day than their realistic focused hours. If that number is missing, assume about "
    "four hours and say so in your note.",
    "Leave slack: about a fifth of the working day unplanned, and a break after every long block.",
    "One mission a day, one line that says what the day is for, with three to five tasks under it.",
    "Work back from goal dates: the steps that have to come first go on the earliest days, and nothing lands after "
    "its goal's date.",
    "After a bad day or a bad week, plan lighter, not heavier: fewer tasks and a smaller first step.",
    "Never overwrite a day that is already planned without saying so in your note. The review shows the person "
    "every replacement.",
    "Only today and the next 31 days can be planned, and a plan waits for the person to confirm it unless they "
    "turned that off for you.",
};

std::string principles_text() {
    std::string out;
    for (const char* p : PRINCIPLES) {
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

}  // namespace orvane::planning
