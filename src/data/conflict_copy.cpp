#include "data/conflict_copy.h"

#include <QDateTime>

#include "core/clock.h"

namespace orvane {

std::string conflict_label(std::optional<double> at) {
    const QDateTime local = local_from_epoch(at ? *at : orvane::now());
    return "(conflict copy " + local.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString() + ")";
}

bool texts_differ(const json& local, const json& incoming, std::initializer_list<std::string_view> fields) {
    for (std::string_view f : fields) {
        if (get_str(local, f) != get_str(incoming, f)) return true;
    }
    return false;
}

}  // namespace orvane
