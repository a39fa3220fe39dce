// One registered local client: a piece of software on this computer that may
// drive the program through agent access.  The token is not part of it, so a
// record can be handed around, logged by id and shown without exposing any
// credential.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane::agent {

// Keys of `extra` written by the registry and its callers.
inline constexpr const char* EXTRA_PLANS_WITHOUT_ASKING = "plans_without_asking";
inline constexpr const char* EXTRA_PRIOR_SCOPES = "prior_scopes";
inline constexpr const char* EXTRA_FOR_APP = "for_app";
inline constexpr const char* EXTRA_CONNECTED_VIA = "connected_via";

struct LocalClient {
    std::string id;
    std::string name;
    std::string kind = "agent";
    std::string origin;
    std::vector<std::string> scopes;
    double created = 0;
    double last_seen = 0;
    bool enabled = true;
    // Every other key of the stored record, kept and written back untouched.
    json extra = json::object();

    // A client with the construction rules applied: an empty name becomes the
    // id, an unknown kind "agent", the origin trimmed, the scopes normalised.
    static LocalClient make(std::string id, std::string name = {}, std::string kind = "agent",
                            std::string origin = {}, std::vector<std::string> scopes = {},
                            double created = 0, double last_seen = 0, bool enabled = true,
                            json extra = json::object());

    // A client from a stored object; nothing for a value that is not an
    // object or has no id.  Stamps that are not numbers read as 0; a
    // missing `enabled` reads as true.
    static std::optional<LocalClient> from_dict(const json& data);
    // The stored object: `extra` keys first, in their order, then id, name,
    // kind, origin, scopes, created, last_seen, enabled.
    json to_dict() const;

    // Derived answers, read from the fields and cleaned on every read.
    bool has_scope(std::string_view scope) const;
    bool allows_tool(std::string_view tool) const;
    bool can_plan() const;
    bool full_access() const;
    std::string scope_summary() const;
    bool plans_without_asking() const;
    // The scopes as normalised.
    std::vector<std::string> clean_scopes() const;
    std::string clean_kind() const;

    // The browser side of the record (browser_clients.h), read from `extra`
    // and cleaned on every read.
    std::string install_id() const;
    bool claimed() const;  // a browser has used the token
    std::string browser() const;
    bool renamed() const;  // the person chose the display name
    std::string activity_source() const;
    std::string character() const;
    std::string extension_version() const;
    std::string version_state() const;
    double last_report() const;
    double last_collect() const;
    json browser_state() const;
};

}  // namespace orvane::agent
