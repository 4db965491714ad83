#pragma once
// The coin-seller directory's answer, one struct per JSON shape, read with
// the settings reader (nulls skipped, unknown keys ignored). They belong to
// the game screen's table and are declared at namespace scope under
// <Component>_<record> so the component can alias them:
//
//     using coinResponseClass = Zorel_UiHandler_coinResponseClass;

#include <string>
#include <vector>

#include <boost/describe/class.hpp>

namespace Zorel::UI {

struct Zorel_UiHandler_ProfileID {
    int currentBalance = 0;
};
BOOST_DESCRIBE_STRUCT(Zorel_UiHandler_ProfileID, (), (currentBalance))

// The seller as a user: the panel shows `name`, `mobile` and `profile_pic`.
struct Zorel_UiHandler_UserId {
    std::string _id;
    std::string name;
    std::string profile_pic;
    std::string id;
    std::string mobile;
    int uId = 0;
    Zorel_UiHandler_ProfileID profileId;
};
BOOST_DESCRIBE_STRUCT(Zorel_UiHandler_UserId, (), (_id, name, profile_pic, id, mobile, uId, profileId))

// One coin seller of the directory.
struct Zorel_UiHandler_Data {
    std::string _id;
    std::string adharNo;
    std::string penNo;
    std::string drivingNo;
    std::string createdAt;
    std::string updatedAt;
    Zorel_UiHandler_UserId userId;
    int coinGet = 0;
    int coinSell = 0;
    // The directory's own version key: the record's keys are its field names.
    int __v = 0; // NOLINT(bugprone-reserved-identifier)
    bool isActive = false;
};
BOOST_DESCRIBE_STRUCT(Zorel_UiHandler_Data, (),
                      (_id, adharNo, penNo, drivingNo, createdAt, updatedAt, userId, coinGet, coinSell, __v, isActive))

struct Zorel_UiHandler_ResultDetails {
    std::vector<Zorel_UiHandler_Data> data;
};
BOOST_DESCRIBE_STRUCT(Zorel_UiHandler_ResultDetails, (), (data))

struct Zorel_UiHandler_coinResponseClass {
    int status = 0;
    std::string message;
    Zorel_UiHandler_ResultDetails result;
};
BOOST_DESCRIBE_STRUCT(Zorel_UiHandler_coinResponseClass, (), (status, message, result))

} // namespace Zorel::UI
