/*
 * Resets each static field by hand, so a field added to the class needs its own line here too.
 */
#include "state/UserDetail.h"

void UserDetail::Clear()
{
    UserId = 0;
    ID.clear();
    Name.clear();
    ProfileId = 0;
    refer_id.clear();
    Balance = 0;
    MobileNo.clear();
    Safechip = 0;
}
