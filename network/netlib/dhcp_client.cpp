/*
 * Switches an adapter's IPv4 configuration to the static policy, writing only when the policy it
 * has read is a different one.
 */
#include "network/netlib/dhcp_client.h"

#include "base/dxe/config_items.h"

EFI_STATUS ForceStaticIp4Policy(EFI_IP4_CONFIG2_PROTOCOL* config)
{
    EFI_IP4_CONFIG2_POLICY policy = Ip4Config2PolicyStatic;
    TRY(ReadConfigValue(config, Ip4Config2DataTypePolicy, policy));
    if (policy == Ip4Config2PolicyStatic)
        return EFI_SUCCESS;
    return WriteConfigItem(config, Ip4Config2DataTypePolicy, BytesOf(Ip4Config2PolicyStatic));
}
