#pragma once
// Client model of the SAP control SOAP web service.
