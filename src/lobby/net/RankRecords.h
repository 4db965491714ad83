#pragma once
// The rank service (myRank): request and answer records. Keys are the field
// names; ids travel as decimal text.

#include <string>
#include <vector>

#include <boost/describe/class.hpp>

namespace LobbyScripts {

struct RankForm {
    std::string user_id;
    BOOST_DESCRIBE_CLASS(RankForm, (), (user_id), (), ())
};

struct RankData {
    int rank = 0;
    std::string username;
    std::string chip_balance;
    BOOST_DESCRIBE_CLASS(RankData, (), (rank, username, chip_balance), (), ())
};

struct RankResponse {
    bool status = false;
    std::string message;
    std::vector<RankData> data;
    BOOST_DESCRIBE_CLASS(RankResponse, (), (status, message, data), (), ())
};

// The envelope: {"response": {...}}.
struct RankDataResponce {
    RankResponse response;
    BOOST_DESCRIBE_CLASS(RankDataResponce, (), (response), (), ())
};

} // namespace LobbyScripts
