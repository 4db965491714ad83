#pragma once
// Every request and answer record of the web services, in one include.
// The account server's records are nested in WebRequestHandler.

#include "lobby/net/BackEndData.h"
#include "lobby/net/DiamondRecords.h"
#include "lobby/net/LoginRecords.h"
#include "lobby/net/ProfileRecords.h"
#include "lobby/net/RankRecords.h"
#include "lobby/net/SafeRecords.h"
#include "lobby/net/ShopRecords.h"
