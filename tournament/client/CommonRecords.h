/*
 * Describes each reply once as a field table, from which the wire macros build a read interface
 * and the record that implements it. A field is therefore added or renamed in the table alone.
 */
#pragma once
// Session records of the tournament service: the authentication reply and the profile update
// reply. Field tables and their meaning: see WireBinding.h.

#include "tournament/client/WireBinding.h"

namespace Tolvyn::Common {

// Each row pairs a member with its JSON key, and the two can differ: MyID is read from
// "player_id". The avatar group is text while the index is a number, the same kinds that the
// profile update sends.
#define TOLVYN_FIELDS_ApiSession(TEXT, INT, BOOL, MAP, REC, LIST) \
    BOOL(Created, "created")                                      \
    TEXT(RefreshToken, "refresh_token")                           \
    TEXT(MyID, "player_id")                                       \
    TEXT(MyAvatar, "avatar_url")                                  \
    TEXT(AvatarType, "avatar_group_id")                           \
    INT(AvatarIndex, "avatar_index_id")                           \
    TEXT(Token, "token")                                          \
    TEXT(Name, "userName")
// SetToken is declared here and overridden in the record below, so both must change together.
TOLVYN_WIRE_INTERFACE(IApiSession, TOLVYN_FIELDS_ApiSession,
                      virtual void SetToken(const std::string& token) = 0;)
TOLVYN_WIRE_RECORD(
    ApiSession, IApiSession, TOLVYN_FIELDS_ApiSession,
    void SetToken(const std::string& token) override { fields.Token = token; })

#define TOLVYN_FIELDS_APIUpdateUserData(TEXT, INT, BOOL, MAP, REC, LIST) \
    TEXT(Name, "name")                                                   \
    TEXT(Status, "status")
TOLVYN_WIRE_INTERFACE(IAPIUpdateUserData, TOLVYN_FIELDS_APIUpdateUserData, )
TOLVYN_WIRE_RECORD(APIUpdateUserData, IAPIUpdateUserData, TOLVYN_FIELDS_APIUpdateUserData, )

}  // namespace Tolvyn::Common
