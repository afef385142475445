// XDR coding of queue and application identities: the index, then the node.
#pragma once

#include <rpc/types.h>
#include <rpc/xdr.h>

#include "messaging/qcom.h"

bool_t xdr_qcom_sQid(XDR* xdrs, qcom_sQid* qid);
bool_t xdr_qcom_sAid(XDR* xdrs, qcom_sAid* aid);
