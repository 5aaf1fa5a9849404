/*
 * Builds SOAP body texts in the style of a peer that is not gSOAP, so the reading side can be
 * tested against shapes it never writes itself. Most functions return one fixed raw-string
 * literal. The others splice their arguments into literal fragments: an id and a date-time, an
 * href target, a repeated item count, or a declared array size and a number of unreferenced
 * copies. Every answer starts with its response element, which declares its own NS1 prefix.
 * Multi-reference nodes, where there are any, follow it as siblings linked by href and id, and no
 * function shares state with another.
 */
#include "foreign_answers.h"

// Written by hand in the manner of an RPC/encoded toolkit other than gSOAP:
// "NSn" prefixes declared where used, multi-reference nodes after the
// response element, SOAP-ENC:Array with SOAP-ENC:arrayType, every element
// typed with xsi:type, some elements simply left out.

// Sign-in: the session as a multi-reference node after the response.
QByteArray LoginAnswer() {
    // The response holds only the status and an href. The session and user ids live in the node
    // with id 1 after the closing response tag, so a reader must resolve the reference to get
    // them. That node declares its NS2 prefix on itself, not on the response.
    return R"(<NS1:LoginResponse xmlns:NS1="urn:RMSConnectionIntf-ZAZEConnection">
<return xsi:type="xsd:int">0</return><Session href="#1"/></NS1:LoginResponse>
<NS2:TRMSSession id="1" xsi:type="NS2:TRMSSession" xmlns:NS2="urn:u_rms_const">
<SessionId xsi:type="xsd:int">48151</SessionId><UserId xsi:type="xsd:int">623</UserId>
</NS2:TRMSSession>)";
}

// The record again sits in a multi-reference node after the response. Its name mixes accents with
// an escaped ampersand, and its password element is present but empty, so an empty text must read
// back as empty rather than as missing.
QByteArray GetUserAnswer() {
    return R"(<NS1:GetUserResponse xmlns:NS1="urn:RMSUserIntf-ZAZEUser">
<return xsi:type="xsd:int">0</return><value href="#1"/></NS1:GetUserResponse>
<NS2:TRMSUserData id="1" xsi:type="NS2:TRMSUserData" xmlns:NS2="urn:u_rms_user">
<iID xsi:type="xsd:int">623</iID><sCode xsi:type="xsd:string">EXP-07</sCode>
<sName xsi:type="xsd:string">Hélène Brémond &amp; fils</sName>
<sLogin xsi:type="xsd:string">hbremond</sLogin><sPassword xsi:type="xsd:string"></sPassword>
<TypeUserId xsi:type="xsd:int">2</TypeUserId><RoleUserId xsi:type="xsd:int">3</RoleUserId>
<iAccountId xsi:type="xsd:int">77</iAccountId><sTel xsi:type="xsd:string">04 78 00 00 00</sTel>
<sEmail xsi:type="xsd:string">h.bremond@transports-exemple.fr</sEmail>
<iAlarm xsi:type="xsd:int">1</iAlarm><Tag xsi:type="xsd:int">0</Tag>
</NS2:TRMSUserData>)";
}

// The account inline, some elements left out (they keep their defaults).
QByteArray AccountAnswer() {
    // Unlike the sign-in, the record is written inline inside the return element, with its type
    // given only by xsi:type. Only a handful of fields appear, so every absent field must keep its
    // default after reading.
    return R"(<NS1:GetCurrentAccountResponse xmlns:NS1="urn:RMSUserIntf-ZAZEUser">
<return xsi:type="NS2:TRMSAccountData" xmlns:NS2="urn:u_rms_account">
<iID xsi:type="xsd:int">77</iID><sName xsi:type="xsd:string">transports.brémond</sName>
<sTitle xsi:type="xsd:string">Transports Brémond</sTitle>
<sInfo3 xsi:type="xsd:string">CC=1;TSM=1</sInfo3><iGroupId xsi:type="xsd:int">9</iGroupId>
</return></NS1:GetCurrentAccountResponse>)";
}

// Fleets: a multi-reference array of multi-reference items, both sharing
// one session node.
QByteArray FleetsAnswer() {
    // The array lists its two items by href, and both item nodes point at the same session node
    // with id 4, so one node is shared by two parents. Each item node declares NS2 again. The
    // second fleet leaves out the last-change element that the first carries.
    return R"(<NS1:GetFleetUnitsFromAccountResponse xmlns:NS1="urn:RMSUNITIntf-IRMSUNIT">
<return href="#1"/></NS1:GetFleetUnitsFromAccountResponse>
<SOAP-ENC:Array id="1" xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TRMSFleetUnitData[2]" xmlns:NS2="urn:u_rms_fleet_unit">
<item href="#2"/><item href="#3"/></SOAP-ENC:Array>
<NS2:TRMSFleetUnitData id="2" xsi:type="NS2:TRMSFleetUnitData" xmlns:NS2="urn:u_rms_fleet_unit">
<iID xsi:type="xsd:int">31</iID><sCode xsi:type="xsd:string">NORD</sCode>
<sName xsi:type="xsd:string">Flotte Nord</sName><iAccountId xsi:type="xsd:int">77</iAccountId>
<Session href="#4"/><iOrder xsi:type="xsd:int">1</iOrder>
<dtLastChange xsi:type="xsd:double">46006.5</dtLastChange></NS2:TRMSFleetUnitData>
<NS2:TRMSFleetUnitData id="3" xsi:type="NS2:TRMSFleetUnitData" xmlns:NS2="urn:u_rms_fleet_unit">
<iID xsi:type="xsd:int">32</iID><sCode xsi:type="xsd:string">SUD</sCode>
<sName xsi:type="xsd:string">Flotte Sud – frigo</sName><iAccountId xsi:type="xsd:int">77</iAccountId>
<Session href="#4"/><iOrder xsi:type="xsd:int">2</iOrder></NS2:TRMSFleetUnitData>
<NS3:TRMSSession id="4" xsi:type="NS3:TRMSSession" xmlns:NS3="urn:u_rms_const">
<SessionId xsi:type="xsd:int">48151</SessionId><UserId xsi:type="xsd:int">623</UserId></NS3:TRMSSession>)";
}

// The rules: an inline array.
QByteArray AlertConfigAnswer() {
    // The first item writes its warning flag as true and the second as 1, so both forms of
    // xsd:boolean are read. The second item gives only its id, its type, that flag and a
    // last-treatment value; its account id and description are absent.
    return R"(<NS1:TTWGetWorkingTimesAlertConfigResponse xmlns:NS1="urn:RMSALERTIntf-IRMSALERT">
<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TTWWorkingTimesAlertConfig[2]" xmlns:NS2="urn:u_rms_tomtomwork_type">
<item xsi:type="NS2:TTWWorkingTimesAlertConfig"><iID xsi:type="xsd:int">0</iID>
<iAccountId xsi:type="xsd:int">77</iAccountId><iType xsi:type="xsd:int">0</iType>
<sDesc xsi:type="xsd:string">Conduite continue</sDesc>
<bPushWarningToDb xsi:type="xsd:boolean">true</bPushWarningToDb>
<bPushAlertToDb xsi:type="xsd:boolean">false</bPushAlertToDb>
<iValue1 xsi:type="xsd:int">270</iValue1><sValue1 xsi:type="xsd:string">CC;TSM</sValue1></item>
<item xsi:type="NS2:TTWWorkingTimesAlertConfig"><iID xsi:type="xsd:int">1</iID>
<iType xsi:type="xsd:int">1</iType><bPushWarningToDb xsi:type="xsd:boolean">1</bPushWarningToDb>
<dtLastTreatment xsi:type="xsd:double">46005.25</dtLastTreatment></item>
</return></NS1:TTWGetWorkingTimesAlertConfigResponse>)";
}

// The response name is needed in both the opening and the closing tag, so it is held once in
// `response` and spliced in twice. The first record carries a sample of figures; the second
// carries only a driver number, an error code and its text.
QByteArray TotalsAnswer() {
    const char* response = "TTWGetWorkingTimeFromDriversResponse";
    return QByteArray("<NS1:") + response + R"( xmlns:NS1="urn:RMSTRACKINGExIntf-IRMSTRACKINGEx">
<return href="#1"/></NS1:)" +
           response + R"(>
<SOAP-ENC:Array id="1" xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TTWTotalWorkingTime[2]" xmlns:NS2="urn:u_rms_tomtomwork_type">
<item href="#2"/><item href="#3"/></SOAP-ENC:Array>
<NS2:TTWTotalWorkingTime id="2" xsi:type="NS2:TTWTotalWorkingTime" xmlns:NS2="urn:u_rms_tomtomwork_type">
<sDriverNo xsi:type="xsd:string">transports.brémond.1001</sDriverNo>
<sDriverName xsi:type="xsd:string">Éric Lefèvre</sDriverName>
<dDriving xsi:type="xsd:double">0.3125</dDriving><dWorking xsi:type="xsd:double">0.0625</dWorking>
<iMileage xsi:type="xsd:int">612</iMileage><dtStartTime xsi:type="xsd:double">46006.25</dtStartTime>
<dServiceCurrentMonth xsi:type="xsd:double">6.5</dServiceCurrentMonth>
<iNb10hWeek xsi:type="xsd:int">2</iNb10hWeek></NS2:TTWTotalWorkingTime>
<NS2:TTWTotalWorkingTime id="3" xsi:type="NS2:TTWTotalWorkingTime" xmlns:NS2="urn:u_rms_tomtomwork_type">
<sDriverNo xsi:type="xsd:string">transports.brémond.1002</sDriverNo>
<iError xsi:type="xsd:int">3</iError><sError xsi:type="xsd:string">Carte non lue</sError>
</NS2:TTWTotalWorkingTime>)";
}

// Alerts: enumeration names, one this program does not know.
QByteArray AlertsAnswer() {
    // The three items differ only in id, type name and attributes text, so the id shows which item
    // was dropped or mapped when one type name cannot be read.
    return R"(<NS1:GetAlertsUnacqByDateExResponse xmlns:NS1="urn:RMSALERTIntf-IRMSALERT">
<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TRMSAlertData[3]" xmlns:NS2="urn:u_rms_alert">
<item xsi:type="NS2:TRMSAlertData"><iAlertID xsi:type="xsd:int">501</iAlertID>
<AlertType xsi:type="NS2:TRMSAlertType">atPti</AlertType><sAttributes xsi:type="xsd:string">A</sAttributes></item>
<item xsi:type="NS2:TRMSAlertData"><iAlertID xsi:type="xsd:int">502</iAlertID>
<AlertType xsi:type="NS2:TRMSAlertType">atGeofenceDwell</AlertType><sAttributes xsi:type="xsd:string">B</sAttributes></item>
<item xsi:type="NS2:TRMSAlertData"><iAlertID xsi:type="xsd:int">503</iAlertID>
<AlertType xsi:type="NS2:TRMSAlertType">atSectorExit</AlertType><sAttributes xsi:type="xsd:string">C</sAttributes></item>
</return></NS1:GetAlertsUnacqByDateExResponse>)";
}

// Only the id and the date vary. The date is pasted in as given, so a test can feed any lexical
// date-time form, and the id is written in decimal by QByteArray::number.
QByteArray OneTripAnswer(int id, const QByteArray& date) {
    return QByteArray(
               R"(<NS1:GetDetailTripFromVehicleResponse xmlns:NS1="urn:RMSTRACKINGExIntf-IRMSTRACKINGEx">
<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TRMSTripData[1]" xmlns:NS2="urn:u_rms_trip">)") +
           R"(<item xsi:type="NS2:TRMSTripData"><iID xsi:type="xsd:int">)" +
           QByteArray::number(id) + R"(</iID><dtDate xsi:type="xsd:dateTime">)" + date +
           "</dtDate></item></return></NS1:GetDetailTripFromVehicleResponse>";
}

// The href is inserted as given, and the body holds no node with an id, so the reference can point
// anywhere a test chooses.
QByteArray AttachmentStatusAnswer(const QByteArray& href) {
    return R"(<NS1:TTWGetWorkingTimeFromDriversSAResponse xmlns:NS1="urn:RMSTRACKINGExIntf-IRMSTRACKINGEx">
<return xsi:type="xsd:int">0</return><items href=")" +
           href + R"("/></NS1:TTWGetWorkingTimeFromDriversSAResponse>)";
}

// The arrayType declares exactly `count` items, and the items carry no xsi:type. Each latitude
// text is "45." followed by i modulo 1000, so item 1234 gets iUnitID 1234 and dLati 45.234.
QByteArray PositionsAnswer(int count) {
    QByteArray body =
        QByteArray(
            R"(<NS1:GetUnitsAndLastLocationsResponse xmlns:NS1="urn:RMSTRACKINGIntf-IRMSTRACKING">
<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TRMSUnitLocationData[)") +
        QByteArray::number(count) + R"(]" xmlns:NS2="urn:u_rms_unit">)";
    // Reserves about 90 bytes per item so the appends in the loop do not keep reallocating. The
    // estimate affects only speed, never the content.
    body.reserve(count * 90);
    for (int i = 0; i < count; ++i)
        body += "<item><iUnitID>" + QByteArray::number(i) + "</iUnitID><dLati>45." +
                QByteArray::number(i % 1000) + "</dLati></item>";
    return body + "</return></NS1:GetUnitsAndLastLocationsResponse>";
}

// One fragment, with the declared size in arrayType and a single item 7, is reused for the answer
// and for every extra copy. Declared and actual counts therefore differ whenever `declared` is not
// 1.
QByteArray DeclaredIdsAnswer(int declared, int unreferenced) {
    const QByteArray array = R"(xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:int[)" +
                             QByteArray::number(declared) + R"(]"><item>7</item>)";
    QByteArray body =
        R"(<NS1:GetUnitsIdFromFleetUnitResponse xmlns:NS1="urn:RMSUNITIntf-IRMSUNIT"><return )" +
        array + "</return></NS1:GetUnitsIdFromFleetUnitResponse>";
    // The copies get ids m0, m1 and so on, and sit after the response element with no href naming
    // them; for example, unreferenced 2 appends the ids m0 and m1.
    for (int i = 0; i < unreferenced; ++i)
        body += R"(<multiRef id="m)" + QByteArray::number(i) + "\" " + array + "</multiRef>";
    return body;
}

// The same status return as AttachmentStatusAnswer, but with no items element at all.
QByteArray StatusOnlyAnswer() {
    return R"(<NS1:TTWGetWorkingTimeFromDriversSAResponse xmlns:NS1="urn:RMSTRACKINGExIntf-IRMSTRACKINGEx">
<return xsi:type="xsd:int">0</return></NS1:TTWGetWorkingTimeFromDriversSAResponse>)";
}
