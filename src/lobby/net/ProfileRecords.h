#pragma once
// The profile update service (updateProfile): request and answer records.

#include <string>

#include <boost/describe/class.hpp>

namespace LobbyScripts {

struct ProfileUpdateForm {
    std::string user_id;
    std::string name;
    std::string language;
    int profile_id = 0;
    BOOST_DESCRIBE_CLASS(ProfileUpdateForm, (), (user_id, name, language, profile_id), (), ())
};

// `profile_pic`: the picture the player now shows; a newer server adds it.
struct ProfileUpdateData {
    std::string name;
    int profile_id = 0;
    std::string profile_pic;
    BOOST_DESCRIBE_CLASS(ProfileUpdateData, (), (name, profile_id, profile_pic), (), ())
};

// The picture upload's `data`: where the picture is served.
struct UploadData {
    std::string url;
    BOOST_DESCRIBE_CLASS(UploadData, (), (url), (), ())
};

struct UploadAnswer {
    int status = 0;
    std::string message;
    UploadData data;
    BOOST_DESCRIBE_CLASS(UploadAnswer, (), (status, message, data), (), ())
};

struct Response {
    bool status = false;
    std::string message;
    ProfileUpdateData data;
    BOOST_DESCRIBE_CLASS(Response, (), (status, message, data), (), ())
};

struct ProfileUpdateResponce {
    Response response;
    BOOST_DESCRIBE_CLASS(ProfileUpdateResponce, (), (response), (), ())
};

} // namespace LobbyScripts
