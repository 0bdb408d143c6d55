// The music daemon's protocol client: include this one header.
#pragma once

#include "mpdclient/MpdConnection.h"
#include "mpdclient/MpdReaders.h"
#include "mpdclient/MpdRecords.h"
#include "mpdclient/MpdRequests.h"
#include "mpdclient/MpdSearch.h"
#include "mpdclient/SendAndFinish.h"
