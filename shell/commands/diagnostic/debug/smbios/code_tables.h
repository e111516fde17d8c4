// The names that the SMBIOS standard gives to the values and bits of its fields.
#pragma once

#include "shell/commands/diagnostic/debug/smbios/interpreters.h"

namespace shell::debug1 {

extern const CODE_TABLE kWakeupType;
extern const CODE_TABLE kBaseBoardFeatureFlags;
extern const CODE_TABLE kBaseBoardType;
extern const CODE_TABLE kChassisType;
extern const CODE_TABLE kChassisState;
extern const CODE_TABLE kChassisSecurityStatus;
extern const CODE_TABLE kProcessorType;
extern const CODE_TABLE kProcessorUpgrade;
extern const CODE_TABLE kProcessorCharacteristics;
extern const CODE_TABLE kMemoryErrorDetectMethod;
extern const CODE_TABLE kMemoryErrorCorrectCapability;
extern const CODE_TABLE kMemoryInterleave;
extern const CODE_TABLE kMemorySpeeds;
extern const CODE_TABLE kModuleVoltages;
extern const CODE_TABLE kMemoryModuleTypes;
extern const CODE_TABLE kModuleErrorStatus;
extern const CODE_TABLE kCacheSramType;
extern const CODE_TABLE kCacheErrorCorrection;
extern const CODE_TABLE kCacheSystemType;
extern const CODE_TABLE kCacheAssociativity;
extern const CODE_TABLE kConnectorType;
extern const CODE_TABLE kPortType;
extern const CODE_TABLE kSlotType;
extern const CODE_TABLE kSlotDataBusWidth;
extern const CODE_TABLE kSlotUsage;
extern const CODE_TABLE kSlotLength;
extern const CODE_TABLE kSlotCharacteristics1;
extern const CODE_TABLE kSlotCharacteristics2;
extern const CODE_TABLE kSlotInformation;
extern const CODE_TABLE kSlotPhysicalWidth;
extern const CODE_TABLE kSlotHeight;
extern const CODE_TABLE kOnboardDeviceType;
extern const CODE_TABLE kEventLogType;
extern const CODE_TABLE kEventLogDataFormat;
extern const CODE_TABLE kPostResults1;
extern const CODE_TABLE kPostResults2;
extern const CODE_TABLE kSystemManagementType;
extern const CODE_TABLE kMemoryArrayLocation;
extern const CODE_TABLE kMemoryArrayUse;
extern const CODE_TABLE kMemoryArrayErrorCorrection;
extern const CODE_TABLE kMemoryFormFactor;
extern const CODE_TABLE kMemoryDeviceType;
extern const CODE_TABLE kMemoryTypeDetail;
extern const CODE_TABLE kMemoryTechnology;
extern const CODE_TABLE kMemoryOperatingMode;
extern const CODE_TABLE kMemoryErrorType;
extern const CODE_TABLE kMemoryErrorGranularity;
extern const CODE_TABLE kMemoryErrorOperation;
extern const CODE_TABLE kPointingDeviceType;
extern const CODE_TABLE kPointingDeviceInterface;
extern const CODE_TABLE kBatteryChemistry;
extern const CODE_TABLE kVoltageProbeStatus;
extern const CODE_TABLE kVoltageProbeLocation;
extern const CODE_TABLE kCoolingDeviceStatus;
extern const CODE_TABLE kCoolingDeviceType;
extern const CODE_TABLE kTemperatureProbeStatus;
extern const CODE_TABLE kCurrentProbeStatus;
extern const CODE_TABLE kCurrentProbeLocation;
extern const CODE_TABLE kManagementDeviceType;
extern const CODE_TABLE kManagementDeviceAddressType;
extern const CODE_TABLE kMemoryChannelType;
extern const CODE_TABLE kIpmiInterfaceType;
extern const CODE_TABLE kHostInterfaceType;
extern const CODE_TABLE kProcessorArchitecture;
extern const CODE_TABLE kFirmwareCharacteristics;
extern const CODE_TABLE kFirmwareState;
extern const CODE_TABLE kStructureType;
extern const KeyTexts kProcessorFamilies;

} // namespace shell::debug1
