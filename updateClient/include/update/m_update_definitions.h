#pragma once
// Vocabulary of the update protocol carried in A_UpdateClientSoftware
// (APCI 0x3F6 request, 0x3F7 response): sub-types, response/error
// indications and the transfer sizes. The sub-type codes double as the
// condition a device record reaches (CDevice::getUpdateCond); codes marked
// "condition" never travel in a telegram.

// --- sub-types -------------------------------------------------------------
#define SUBTYPE_UNDEFINED 0x00                     // condition
#define UPDATE_SET_UPDATE_ID_REQ 0x05              // condition (the ID is written as PID 220)
#define UPDATE_SET_UPDATE_ID_RESP 0x06             // condition
#define UPDATE_VERSION_REQ 0x10                    // request, no data
#define UPDATE_VERSION_RESP 0x11                   // response, version data (44 octets)
#define UPDATE_VERSION_EVALUATED 0x12              // condition
#define UPDATE_STACK_TRANS_STD_REQ 0x13            // request: boot the standard stack
#define UPDATE_STACK_TRANS_STD_RESP 0x14           // response, active stack
#define UPDATE_STACK_TRANS_STD_EVALUATED 0x15      // condition
#define UPDATE_STACK_TRANS_UPD_REQ 0x16            // request: boot the update stack
#define UPDATE_STACK_TRANS_UPD_RESP 0x17           // response, active stack
#define UPDATE_STACK_TRANS_UPD_EVALUATED 0x18      // condition
#define UPDATE_STACK_TRANS_RESP_OK 0x19
#define UPDATE_STACK_TRANS_RESP_ERROR 0x1A
#define UPDATE_START_REQ 0x1B                      // request, block count
#define UPDATE_START_RESP 0x1C                     // response
#define UPDATE_START_REQ_WITH_ADDR 0x1D            // request, block count and start address
#define UPDATE_START_EVALUATED 0x1E                // condition
#define UPDATE_BLOCK_DATA 0x1F                     // request, one block; no answer awaited
#define UPDATE_BLOCK_DATA_RESP 0x20                // response, received block number
#define UPDATE_BLOCK_DATA_OK 0x21
#define UPDATE_BLOCK_EVALUATED 0x22                // condition
#define UPDATE_BLOCK_CHECK_REQ 0x24
#define UPDATE_BLOCK_CHECK_RESP 0x25
#define UPDATE_WRITE_CMD 0x26
#define UPDATE_WRITE_STATUS_REQ 0x27
#define UPDATE_WRITE_STATUS_RESP 0x28
#define UPDATE_IMAGE_CHECK_REQ 0x29                // request, no data
#define UPDATE_IMAGE_CHECK_RESP 0x2A               // response, checksum and block bitmap
#define UPDATE_IMAGE_CHECK_EVALUATED 0x2B          // condition
#define UPDATE_WATCHDOG 0x2C
#define UPDATE_RESET_REQ 0x2D                      // request: restart, no data
#define UPDATE_UPD_STACK_RUNNING_AFTER_RESET 0x2E  // condition
#define UPDATE_UPD_STACK_RUNNING 0x2F              // condition
#define UPDATE_STD_STACK_RUNNING_AFTER_RESET 0x30  // condition
#define UPDATE_STD_STACK_RUNNING 0x31              // condition
#define GET_PAGE_WRITE_STATE_REQ 0x32              // request, no data
#define GET_PAGE_WRITE_STATE_RESP 0x33             // response, page bitmap
#define GET_PAGE_WRITE_STATE_OK 0x34
#define GET_PAGE_WRITE_STATE_EVALUATED 0x35        // condition
#define UPDATE_CORRECT_TRANS_ERRS_REQ 0x36         // request, one block again; answered
#define UPDATE_CORRECT_TRANS_ERRS_RESP 0x37        // response, received block number
#define UPDATE_CORRECT_TRANS_ERRS_OK 0x38
#define UPDATE_CORRECT_TRANS_ERRS_EVALUATED 0x39   // condition
#define SET_HAL_ADDR_TAB_START_ADDRESS_REQ 0x40
#define SET_HAL_ADDR_TAB_START_ADDRESS_RESP 0x41
#define SET_HAL_ADDR_TAB_START_ADDRESS_OK 0x42
#define SET_HAL_ADDR_TAB_START_ADDRESS_EVAL 0x43
#define UPDATE_TEST_START_REQ 0x44                 // engine-internal: sent as 0x1D with fixed data

// --- response / error indications (first payload octet) ---------------------
#define UPDATE_G_FLASH_BUF_IS_NULL 0xA6
#define UPDATE_MEM_ALLOC_ERR 0xA7
#define CURR_BLOCK_ALREADY_RECVD 0xA8
#define G_BLOCK_TRANS_STATE_SIZE_EXC_MAX 0xA9
#define BLOCK_DATA_FLASHWR_ERR 0xAA
#define BLOCK_DATA_FLASHRD_ERR 0xAB
#define BLOCK_DATA_CURRBLOCK_EXC_MAX 0xAC
#define BLOCK_DATA_TOTNUM_IS_ZERO 0xAD
#define TRANS_REQ_STACK_ALREADY_RUNNING 0xAE
#define NUM_BLOCKS_SIZE_EXCEEDED 0xAF
#define REQ_ERR_INV_RESP 0xFD
#define REQ_ERR_TIME_OUT 0xFE                      // the engine's mark: no answer (yet)
#define REQ_NO_ERR 0xFF                            // success; carried by every request

#define BLOCK_WRITE_OK 0x60
#define BLOCK_WRITE_OK_RETRY 0x61
#define BLOCK_WRITE_ERROR 0x62
#define UPDATE_IMAGE_ACCEPTED 0
#define UPDATE_IMAGE_REJECTED 1

// --- sizes ------------------------------------------------------------------
#define TRANS_BUFFER_SZ 128                        // octets per block
#define G_BLOCK_TRANS_STATE_SIZE 128               // octets of a device's block bitmap
#define MAX_TRANS_BLOCK (G_BLOCK_TRANS_STATE_SIZE * 8)  // 1024 blocks per area
#define G_PAGE_TRANS_STATE_SIZE 64                 // octets of a device's page bitmap
#define SIZE_ACTIVE_STACK 4                        // octets of the stack pattern
#define BLOCK_TRANS_TIMEOUT 600

// Stack patterns (PID 221 and the active stack of the responses).
#define BOOTLOADER_STANDARD_PATTERN 0x55aa55aaU
#define BOOTLOADER_UPDATE_PATTERN 0xaa55aa55U
